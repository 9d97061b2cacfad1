#include "pelvora/authenticated_area/authenticated_area_page_scaffold.h"

#include "core/components/user_avatar/movra_user_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

QString text(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}

bool startsWith(const QString& location, const char* prefix)
{
    return location.startsWith(QLatin1String(prefix));
}

} // namespace

QList<ShellNavigationEntry> navigationEntries(const NavigationVisibility& visibility, const QString& location)
{
    QList<ShellNavigationEntry> entries;
    entries.append({QStringLiteral("navigationPatients"),
                    text(&L10nInternal::medical_case_list_page_title, "Patients"), 0xE033,
                    QStringLiteral("patientManagerList"), {}, {}, startsWith(location, "/patient_manager")});
    entries.append({QStringLiteral("navigationCustomers"),
                    text(&L10nInternal::customer_details_view_title, "Clients and animals"), 0xE077,
                    QStringLiteral("customersListPage"), {}, {}, startsWith(location, "/customers")});
    if (visibility.showTestGuide) {
        entries.append({QStringLiteral("navigationTestGuide"), text(&L10nInternal::test_guide_tool_tip, "Lab catalog"),
                        0xE034, QStringLiteral("testGuidePage"), {}, {}, startsWith(location, "/test_guide")});
    }
    if (visibility.showDeveloper) {
        entries.append({QStringLiteral("navigationDeviceManager"),
                        text(&L10nInternal::device_manager_title, "Device management"), 0xE035,
                        QStringLiteral("deviceManagerPage"), {}, {}, startsWith(location, "/device_manager")});
    }
    entries.append({QStringLiteral("navigationHelp"), text(&L10nInternal::quarro_knowledge_page_tooltip, "Help section"),
                    0xE029, QString(), {},
                    QUrl(text(&L10nInternal::quarro_knowledge_database_link, "https://help.movra.com/hc/en-001")),
                    false});
    return entries;
}

ShellNavigationEntry settingsEntry(const QString& location, const std::optional<QString>& tenantId)
{
    return {QStringLiteral("navigationSettings"), text(&L10nInternal::settings_page_sidebar_title, "Settings"), 0xE053,
            QStringLiteral("userManagerPage"), {{QStringLiteral("tenantId"), tenantId.value_or(QString())}}, {},
            startsWith(location, "/user_manager")};
}

AuthenticatedAreaPageScaffold::AuthenticatedAreaPageScaffold(QWidget* child, const QString& location,
                                                             NavigationVisibility visibility,
                                                             std::optional<QString> tenantId, Actions actions,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_child(child)
{
    setObjectName(QStringLiteral("authenticatedAreaPageScaffold"));
    const auto makeButton = [&](const ShellNavigationEntry& entry) {
        auto options = MovraButtonOptions().withIcon(entry.icon).withTooltip(entry.tooltip).withSelected(entry.selected);
        options.withOnPressed([actions, entry] {
            if (!entry.routeName.isEmpty()) {
                if (actions.goNamed) {
                    actions.goNamed(entry.routeName, entry.query);
                }
            } else if (actions.openExternal) {
                actions.openExternal(entry.externalUrl);
            }
        });
        auto* button = new MovraButton(ButtonType::navigationBar, options);
        button->setObjectName(entry.id);
        return button;
    };
    QList<MovraButton*> entries;
    for (const ShellNavigationEntry& entry : navigationEntries(visibility, location)) {
        entries.append(makeButton(entry));
    }
    MovraButton* settings = makeButton(settingsEntry(location, tenantId));
    if (child == nullptr) {
        m_child = new QWidget;
    }
    // The signed-in user's avatar reads the user through the repositories provided above.
    m_userAvatar = new MovraUserAvatarProvider(this);
    auto* scaffold = new MovraAppScaffold(entries, m_userAvatar, settings, m_child, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace movra
