#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace movra {

// The names as they go on the wire. HTTP/2 header names are case-insensitive and gRPC aborts the
// process on a capital letter, so every name is kept in lower case.
namespace TulmMetadata {
inline const QString clientId = QStringLiteral("client-id");
inline const QString tenantId = QStringLiteral("tenant-id");
inline const QString branchId = QStringLiteral("branchid-id");
inline const QString authorization = QStringLiteral("authorization");
inline const QString noCacheFirstRequest = QStringLiteral("no-cache-first-req");
inline QString bearer(const QString& accessToken)
{
    return QStringLiteral("Bearer ") + accessToken;
}
} // namespace TulmMetadata

// The metadata of one call, in insertion order; setting a name that is already there replaces it.
class CallMetadata
{
public:
    CallMetadata() = default;
    CallMetadata(std::initializer_list<std::pair<QString, QString>> entries)
    {
        for (const auto& [name, value] : entries)
            set(name, value);
    }

    void set(const QString& name, const QString& value)
    {
        const QString key = name.toLower();
        for (auto& entry : m_entries) {
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        }
        m_entries.emplace_back(key, value);
    }

    std::optional<QString> value(const QString& name) const
    {
        const QString key = name.toLower();
        for (const auto& entry : m_entries)
            if (entry.first == key)
                return entry.second;
        return std::nullopt;
    }

    const std::vector<std::pair<QString, QString>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }
    bool operator==(const CallMetadata&) const = default;

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

} // namespace movra
