/*
 * Keeps one scope object per widget as its direct child, found again by searching the children,
 * and one entry per type in it.
 */
#include "core/bloc/provider_scope.h"

namespace movra {

ProviderScope::ProviderScope(QWidget* host) : QObject(host)
{
    setObjectName(QStringLiteral("movra_provider_scope"));
}

ProviderScope* ProviderScope::of(QWidget* host)
{
    if (ProviderScope* existing = find(host)) {
        return existing;
    }
    return new ProviderScope(host);
}

ProviderScope* ProviderScope::find(const QWidget* host)
{
    // Only direct children count, since a descendant's scope must not pass for the host's.
    return host ? host->findChild<ProviderScope*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ProviderScope::put(std::type_index type, Entry entry)
{
    for (Entry& existing : m_entries) {
        if (existing.type == type) {
            existing = std::move(entry);
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

} // namespace movra
