#pragma once

// An error box that shows nothing and keeps the failures it was asked to show.

#include "core/bloc/error_message_box_presenter.h"

#include <QList>

namespace movra::testing {

class RecordingErrorBox : public ErrorMessageBoxPresenter
{
public:
    QCoro::Task<> showMovraErrorMessageBox(QWidget*, FailurePtr failure) override
    {
        shown.append(failure);
        co_return;
    }
    QList<FailurePtr> shown;
};

} // namespace movra::testing
