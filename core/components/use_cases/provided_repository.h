#pragma once

#include "core/components/bloc/provider_scope.h"

#include <memory>

namespace movra {

// A repository provided at or above `from`, as a non-owning pointer: the root provides the
// repositories for the whole run, so the use cases built from them never outlive them.
template<class T>
std::shared_ptr<T> providedRepository(const QWidget* from)
{
    T* found = findProvided<T>(from);
    return found ? std::shared_ptr<T>(std::shared_ptr<T>(), found) : nullptr;
}

} // namespace movra
