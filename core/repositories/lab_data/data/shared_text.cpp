/*
 * Converts UTF-8 to QString through a per-thread map; empty texts and those over 96 bytes bypass
 * it.
 */
#include "core/repositories/lab_data/data/shared_text.h"

#include <unordered_map>

namespace movra {

namespace {
constexpr std::size_t kMaxEntries = 4096;
constexpr std::size_t kMaxLength = 96;
} // namespace

QString sharedText(const std::string& utf8)
{
    if (utf8.empty()) {
        return QString();
    }
    if (utf8.size() > kMaxLength) {
        return QString::fromStdString(utf8);
    }
    thread_local std::unordered_map<std::string, QString> pool;
    if (const auto found = pool.find(utf8); found != pool.end()) {
        return found->second;
    }
    // Reached only on a miss; QStrings handed out earlier hold their own reference and survive the
    // clear.
    if (pool.size() >= kMaxEntries) {
        pool.clear();
    }
    return pool.emplace(utf8, QString::fromStdString(utf8)).first->second;
}

} // namespace movra
