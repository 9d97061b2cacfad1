#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <concepts>
#include <memory>
#include <typeindex>
#include <vector>

namespace movra {

// What a widget provides to the widgets below it, by type: state holders,
// repositories, services. Found from any descendant by walking up the parent chain
// (findProvided), so widgets need no pointers handed down by hand.
class ProviderScope : public QObject
{
    Q_OBJECT
public:
    // The scope of `host`, made on first use; it lives as long as `host`.
    static ProviderScope* of(QWidget* host);
    // The scope of `host`, or null when it provides nothing.
    static ProviderScope* find(const QWidget* host);

    // Shares ownership of `value` under the type T (an interface, say). A later
    // provide of the same T on the same host replaces the earlier one.
    template<class T>
    void provide(std::shared_ptr<T> value)
    {
        put(std::type_index(typeid(T)), Entry{std::type_index(typeid(T)), std::move(value), nullptr, false});
    }

    // Provides a QObject owned elsewhere (typically a child of the page); it stops
    // being found once it is destroyed.
    template<class T>
    requires std::derived_from<T, QObject>
    void provide(T* object)
    {
        put(std::type_index(typeid(T)), Entry{std::type_index(typeid(T)), nullptr, QPointer<QObject>(object), true});
    }

    // What this scope itself provides as T, or null.
    template<class T>
    T* get() const
    {
        for (const Entry& entry : m_entries) {
            if (entry.type == std::type_index(typeid(T))) {
                if constexpr (std::derived_from<T, QObject>) {
                    if (entry.isObject) {
                        return entry.object ? static_cast<T*>(entry.object.data()) : nullptr;
                    }
                }
                return static_cast<T*>(entry.shared.get());
            }
        }
        return nullptr;
    }

private:
    struct Entry
    {
        std::type_index type;
        std::shared_ptr<void> shared;
        QPointer<QObject> object;
        bool isObject;
    };

    explicit ProviderScope(QWidget* host);
    void put(std::type_index type, Entry entry);

    std::vector<Entry> m_entries;
};

// The nearest T provided at `from` or above it; null when none is.
template<class T>
T* findProvided(const QWidget* from)
{
    for (const QWidget* widget = from; widget; widget = widget->parentWidget()) {
        if (const ProviderScope* scope = ProviderScope::find(widget)) {
            if (T* found = scope->get<T>()) {
                return found;
            }
        }
    }
    return nullptr;
}

// The nearest T provided at `from` or above it, as a shared_ptr that does not own it (null
// when none is): for dependencies handed on as shared_ptr when the provider, typically the
// application root, outlives everything built from them.
template<class T>
std::shared_ptr<T> borrowProvided(const QWidget* from)
{
    T* found = findProvided<T>(from);
    return found ? std::shared_ptr<T>(std::shared_ptr<T>(), found) : nullptr;
}

} // namespace movra
