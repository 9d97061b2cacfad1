#include "pelvora/authenticated_area/authenticated_area_page_scaffold.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/theme/toolkit_theme.h"
#include "kivo_localization/l10n.h"

#include <QHBoxLayout>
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

QList<NavigationEntry> navigationEntries(const NavigationVisibility& visibility, const QString& location)
{
    QList<NavigationEntry> entries;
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

NavigationEntry settingsEntry(const QString& location, const std::optional<QString>& tenantId)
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
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navigationBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgba(movraOf(this).color.brand));
    bar->setPalette(barPalette);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(8, 16, 8, 16);
    column->setSpacing(8);
    const auto makeButton = [&](const NavigationEntry& entry) {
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
        auto* button = new MovraButton(ButtonType::navigationBar, options, bar);
        button->setObjectName(entry.id);
        return button;
    };
    for (const NavigationEntry& entry : navigationEntries(visibility, location)) {
        column->addWidget(makeButton(entry), 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    column->addWidget(makeButton(settingsEntry(location, tenantId)), 0, Qt::AlignHCenter);
    row->addWidget(bar);

    if (child != nullptr) {
        child->setParent(this);
        row->addWidget(child, 1);
    }
}

} // namespace movra
