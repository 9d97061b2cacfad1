#pragma once

#include "tulm_api/failures/failure.h"

#include <qcoro/qcorotask.h>

class QWidget;

namespace movra {

// Shows the themed error box for a failure: titled with the text of its title key and
// described with the text of its error key, each falling back to the generic error text.
// The design system implements it and the root provides it (by this type) to every page;
// tests provide a recording fake.
class ErrorMessageBoxPresenter
{
public:
    virtual ~ErrorMessageBoxPresenter() = default;

    // Completes once the user has closed the box.
    virtual QCoro::Task<> showMovraErrorMessageBox(QWidget* context, FailurePtr failure) = 0;
};

} // namespace movra
