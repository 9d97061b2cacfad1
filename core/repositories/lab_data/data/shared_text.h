#pragma once

#include <QString>

#include <string>

namespace movra {

// The vocabulary of lab results (parameter and group identifiers, parameter names, units,
// indicators) repeats across the lines of one result and across the treatments of a patient.
// Such texts are converted once per thread and then shared (QString is implicitly shared),
// which roughly halves the allocations of mapping a large result. The pool is bounded: it is
// emptied when it reaches its size limit. Only for short, repeating texts.
QString sharedText(const std::string& utf8);

} // namespace movra
