#pragma once

#include "core/bloc/error_message_box_presenter.h"

#include <QPointer>
#include <QWidget>

namespace movra {

// The error box behind the state holders' failure listener: shows the failure on the root
// navigator of the context (or of the fallback host when the context is gone) and completes
// once the box has closed.
class MovraErrorBoxPresenter : public ErrorMessageBoxPresenter
{
public:
    explicit MovraErrorBoxPresenter(QWidget* fallbackHost = nullptr);

    QCoro::Task<> showMovraErrorMessageBox(QWidget* context, FailurePtr failure) override;

private:
    QPointer<QWidget> m_fallbackHost;
};

} // namespace movra
