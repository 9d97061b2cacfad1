/*
 * Builds the frame around a signed-in page: entry descriptions are computed from the visibility
 * flags and the location, each becomes a button, and the buttons go into the scaffold's bar beside
 * the page. An entry's id is also its button's object name, which is how later changes of
 * visibility or language find the button again. Both changes compute the descriptions afresh,
 * while the location and tenant stay as given at construction.
 */
#include "pelvora/authenticated_area/authenticated_area_page_scaffold.h"

#include "core/components/routes/route_arguments.h"
#include "core/components/user_avatar/movra_user_avatar.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "kivo_localization/l10n.h"

#include <QEvent>
#include <QVBoxLayout>

namespace movra {

namespace {

// Reads the catalogue that is current at the time of the call, so asking again after a language
// change gives the new text. The English literal serves only while there is no catalogue.
QString text(QString (L10nInternal::*getter)() const noexcept, const char* english)
{
    if (const L10nInternal* catalogue = L10n::currentOrNull()) {
        return (catalogue->*getter)();
    }
    return QString::fromUtf8(english);
}

// The test is case-sensitive and also holds for sub-pages: "/customers/12" keeps the "/customers"
// entry selected.
bool startsWith(const QString& location, const char* prefix)
{
    return location.startsWith(QLatin1String(prefix));
}

} // namespace

QList<ShellNavigationEntry> navigationEntries(const NavigationVisibility& visibility, const QString& location)
{
    QList<ShellNavigationEntry> entries;
    // The values are positional, in the order of the struct's fields: id, tooltip, icon, route
    // name, query, external address, selected.
    entries.append({QStringLiteral("navigationPatients"),
                    text(&L10nInternal::medical_case_list_page_title, "Patients"),
                    0xE033,
                    QStringLiteral("patientManagerList"),
                    {},
                    {},
                    startsWith(location, "/patient_manager")});
    entries.append({QStringLiteral("navigationCustomers"),
                    text(&L10nInternal::customer_details_view_title, "Clients and animals"),
                    0xE077,
                    QStringLiteral("customersListPage"),
                    {},
                    {},
                    startsWith(location, "/customers")});
    // The optional entries sit between the fixed ones, so the order is the same whichever are
    // shown: three entries with both flags off, five with both on.
    if (visibility.showTestGuide) {
        entries.append({QStringLiteral("navigationTestGuide"),
                        text(&L10nInternal::test_guide_tool_tip, "Lab catalog"),
                        0xE034,
                        QStringLiteral("testGuidePage"),
                        {},
                        {},
                        startsWith(location, "/test_guide")});
    }
    if (visibility.showDeveloper) {
        entries.append({QStringLiteral("navigationDeviceManager"),
                        text(&L10nInternal::device_manager_title, "Device management"),
                        0xE035,
                        QStringLiteral("deviceManagerPage"),
                        {},
                        {},
                        startsWith(location, "/device_manager")});
    }
    // The empty route name is what makes a click open the address instead of a route. The address
    // is itself a catalogue text, so it can differ by language.
    entries.append({QStringLiteral("navigationHelp"),
                    text(&L10nInternal::quarro_knowledge_page_tooltip, "Help section"),
                    0xE029,
                    QString(),
                    {},
                    QUrl(text(&L10nInternal::quarro_knowledge_database_link, "https://help.movra.com/hc/en-001")),
                    false});
    return entries;
}

ShellNavigationEntry settingsEntry(const QString& location, const std::optional<QString>& tenantId)
{
    // Without a tenant the query is built from an empty id.
    return {QStringLiteral("navigationSettings"),
            text(&L10nInternal::settings_page_sidebar_title, "Settings"),
            0xE053,
            QString::fromLatin1(routes::UserManagerArguments::kRouteName),
            routes::UserManagerArguments{TenantId(tenantId.value_or(QString()))}.query(),
            {},
            startsWith(location, "/user_manager")};
}

namespace {

MovraButtonOptions buttonOptions(const ShellNavigationEntry& entry,
                                 const AuthenticatedAreaPageScaffold::Actions& actions)
{
    auto options = MovraButtonOptions().withIcon(entry.icon).withTooltip(entry.tooltip).withSelected(entry.selected);
    // The handler holds its own copies of the entry and the actions, because the entry it was made
    // from is a temporary of the caller. An action that was not supplied makes the click do
    // nothing.
    options.withOnPressed([actions, entry] {
        if (!entry.routeName.isEmpty()) {
            if (actions.goNamed) {
                actions.goNamed(entry.routeName, entry.query);
            }
        } else if (actions.openExternal) {
            actions.openExternal(entry.externalUrl);
        }
    });
    return options;
}

} // namespace

AuthenticatedAreaPageScaffold::AuthenticatedAreaPageScaffold(QWidget* child, const QString& location,
                                                             NavigationVisibility visibility,
                                                             std::optional<QString> tenantId, Actions actions,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_child(child)
    , m_location(location)
    , m_visibility(visibility)
    , m_tenantId(std::move(tenantId))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("authenticatedAreaPageScaffold"));
    QList<MovraButton*> entries;
    for (const ShellNavigationEntry& entry : navigationEntries(m_visibility, m_location)) {
        entries.append(makeButton(entry));
    }
    MovraButton* settings = makeButton(settingsEntry(m_location, m_tenantId));
    // A null page is replaced by an empty widget, so the scaffold and child() have a widget in
    // either case.
    if (child == nullptr) {
        m_child = new QWidget;
    }
    // The signed-in user's avatar reads the user through the repositories provided above.
    m_userAvatar = new MovraUserAvatarProvider(this);
    auto* scaffold = new MovraAppScaffold(entries, m_userAvatar, settings, m_child, this);
    m_bar = scaffold->navigationBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

MovraButton* AuthenticatedAreaPageScaffold::makeButton(const ShellNavigationEntry& entry)
{
    auto* button = new MovraButton(ButtonType::navigationBar, buttonOptions(entry, m_actions));
    button->setObjectName(entry.id);
    // The list holds guarded pointers: a button deleted elsewhere reads as null here, which is why
    // the loops below test each one first.
    m_buttons.append(button);
    return button;
}

MovraNavigationBar* AuthenticatedAreaPageScaffold::navigationBar() const
{
    return m_bar;
}

void AuthenticatedAreaPageScaffold::setVisibility(NavigationVisibility visibility)
{
    // Once the bar is gone the new value is not stored either.
    if (visibility == m_visibility || !m_bar) {
        return;
    }
    m_visibility = visibility;
    QList<MovraButton*> entries;
    for (const ShellNavigationEntry& entry : navigationEntries(m_visibility, m_location)) {
        // A button already there is reused as it is: its selected mark cannot have changed, since
        // the location is fixed. When showTestGuide alone turns on, patients, customers and help
        // are kept and one button is made.
        MovraButton* kept = nullptr;
        for (MovraButton* button : std::as_const(m_buttons)) {
            if (button && button->objectName() == entry.id) {
                kept = button;
            }
        }
        // makeButton appends to m_buttons, so it is called only after the loop over that list has
        // ended.
        entries.append(kept != nullptr ? kept : makeButton(entry));
    }
    m_bar->setEntries(entries);
    // This has to follow setEntries, as buttons just made are given no parent before it. Those
    // deleted or without a parent are forgotten, so an entry that comes back gets a new button.
    m_buttons.removeIf([](const QPointer<MovraButton>& button) { return button.isNull() || !button->parent(); });
}

void AuthenticatedAreaPageScaffold::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The language is checked only for a LanguageChange event; when update() returns false the
    // buttons stay untouched.
    if (event->type() != QEvent::LanguageChange || !m_language.update()) {
        return;
    }
    // The same entries in the new language: the tooltips, and the help section's address.
    QList<ShellNavigationEntry> entries = navigationEntries(m_visibility, m_location);
    // The settings button is not among the navigation entries, so it is added here to be matched
    // as well.
    entries.append(settingsEntry(m_location, m_tenantId));
    for (const ShellNavigationEntry& entry : entries) {
        for (MovraButton* button : m_buttons) {
            if (button && button->objectName() == entry.id) {
                // The options are replaced whole, click handler included, because the old handler
                // still holds the previous address.
                button->setOptions(buttonOptions(entry, m_actions));
            }
        }
    }
}

} // namespace movra
