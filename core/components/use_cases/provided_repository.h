#pragma once

#include "core/components/bloc/provider_scope.h"

#include <memory>

namespace movra {

// Older name of borrowProvided, kept for the callers not yet moved over.
template<class T>
std::shared_ptr<T> providedRepository(const QWidget* from)
{
    return borrowProvided<T>(from);
}

} // namespace movra
