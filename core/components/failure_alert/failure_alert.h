#pragma once

#include "tulm_api/failures/failure.h"

#include <QString>

#include <functional>

class QWidget;

namespace movra {

class MovraAlert;

// The text of a failure in the current language: the message of its code, else the generic
// error message, else the bare code (no catalogue loaded).
QString failureText(const FailurePtr& failure);

// The large error alert that stands in for what could not be read.
MovraAlert* failureAlert(const FailurePtr& failure, QWidget* parent = nullptr);

// The same with "Retry", which calls `retry`.
MovraAlert* loadFailureAlert(const FailurePtr& failure, std::function<void()> retry, QWidget* parent = nullptr);

} // namespace movra
