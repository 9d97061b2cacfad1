#pragma once

#include "core/components/features/tenant_settings/integrations_cubits.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QVBoxLayout;

namespace movra {

// A key or secret on the clipboard: kept out of the clipboard history and clipboard managers
// where the platform offers that, and taken off the clipboard after `lifetime` or when the
// application quits, whichever comes first, unless something else has been copied meanwhile.
// It may be pasted after its screen closed (a secret shown once must survive a change of tab).
void copySecretToClipboard(const QString& secret);
void setCopiedSecretLifetime(std::chrono::milliseconds lifetime);
// What the application's quit does: the secret leaves the clipboard now, if it is still there.
void clearCopiedSecret();
inline constexpr std::chrono::milliseconds kCopiedSecretLifetime{std::chrono::seconds(60)};

// One value of the integrations: its title and value with a copy action, or, with a failure,
// the failure's message with "Refresh".
class ApiItem : public QWidget
{
    Q_OBJECT
public:
    ApiItem(const QString& value, const QString& title, FailurePtr failure, bool canCopy, std::function<void()> onRetry,
            QWidget* parent = nullptr);
};

// The web API key of the maker's own practice-management system.
class MovraApiItemView : public QWidget
{
    Q_OBJECT
public:
    explicit MovraApiItemView(std::shared_ptr<MovraUserRepository> users, QWidget* parent = nullptr);
    MovraApiItemCubit* cubit() const { return m_cubit; }

private:
    void rebuild(const MovraApiItemState& state);
    MovraApiItemCubit* m_cubit;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_content;
};

// The client ID and secret for other providers' systems.
class AntechApiItemView : public QWidget
{
    Q_OBJECT
public:
    explicit AntechApiItemView(std::shared_ptr<MovraUserRepository> users, QWidget* parent = nullptr);
    AntechApiCubit* cubit() const { return m_cubit; }

private:
    void rebuild(const AntechApiItemState& state);
    void confirmRenewal();
    AntechApiCubit* m_cubit;
    QVBoxLayout* m_body;
    QPointer<QWidget> m_content;
};

// The "Integrations" tab: both items, one below the other.
class TenantSettingsApi : public QWidget
{
    Q_OBJECT
public:
    explicit TenantSettingsApi(std::shared_ptr<MovraUserRepository> users, QWidget* parent = nullptr);
};

} // namespace movra
