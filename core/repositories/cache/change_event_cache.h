#pragma once

#include "core/repositories/change_stream/domain/change_event.h"

namespace movra {

// What the change stream needs of a cache whatever it holds: the change-stream state
// holder keeps the caches of several entity kinds side by side and evicts through this.
class ChangeEventCache
{
public:
    virtual ~ChangeEventCache() = default;

    // Removes the entry of the event's identifier when the entity was updated or deleted.
    virtual void onChangeEvent(const ChangeEvent& event) = 0;
    virtual void clearCache() = 0;
    // At least one entry, expired or not.
    virtual bool isNotEmpty() const = 0;
};

} // namespace movra
