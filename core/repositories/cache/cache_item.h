#pragma once

#include "tulm_api/conversions/date_time.h"

#include <memory>
#include <utility>

namespace movra {

// One cache entry, immutable after creation. The data is shared, not copied, with every
// reader.
template<class T>
class CacheItem
{
public:
    CacheItem(std::shared_ptr<const T> data, DateTime expiredDate) : m_data(std::move(data)), m_expiredDate(expiredDate)
    {
    }

    const std::shared_ptr<const T>& data() const { return m_data; }
    DateTime expiredDate() const { return m_expiredDate; }

    // Strictly before `now`: read at the very instant of its expiry an entry is still valid.
    bool isExpired(DateTime now) const { return m_expiredDate < now; }

private:
    std::shared_ptr<const T> m_data;
    DateTime m_expiredDate;
};

} // namespace movra
