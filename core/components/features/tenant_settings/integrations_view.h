#pragma once

#include "core/components/features/tenant_settings/integrations_cubits.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace movra {

// One value of the integrations: its title and value with a copy action, or, with a failure,
// the failure's message with "Refresh". A value it copied leaves the clipboard with it, unless
// something else has been copied meanwhile: a key or secret does not outlive its screen there.
class ApiItem : public QWidget
{
    Q_OBJECT
public:
    ApiItem(const QString& value, const QString& title, FailurePtr failure, bool canCopy, std::function<void()> onRetry,
            QWidget* parent = nullptr);
    ~ApiItem() override;

private:
    QString m_copied;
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
