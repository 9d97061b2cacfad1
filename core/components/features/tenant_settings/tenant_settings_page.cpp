/*
 * Builds the settings page as a loaded, loading or error view and keeps it in step with its cubit,
 * the change stream and the application's language. Each new cubit state passes through onState,
 * which leaves the widgets alone, hands a new user to the user-settings tab, or has rebuild
 * replace the whole content. In the loaded view, the sidebar and headers sit in ViewSlots that put
 * off rebuilding while hidden, and the tab pages sit in MountWhileShown holders that drop their
 * page when the tab is left. Both run builders after loadedView has returned, so these read
 * m_viewState or captured copies.
 */
#include "core/components/features/tenant_settings/tenant_settings_page.h"

#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/settings/settings_cubit.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/edit_tenant/edit_tenant_dialog.h"
#include "core/components/features/edit_user/edit_user_dialog.h"
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"
#include "core/components/features/tenant_settings/integrations_view.h"
#include "core/components/features/tenant_settings/legal_documents_view.h"
#include "core/components/features/tenant_settings/team_member_view.h"
#include "core/components/features/tenant_settings/unit_settings_view.h"
#include "core/components/features/tenant_settings/user_settings_view.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_accordion.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/brand/brand_assets.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/grid/grid.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/page_layouts/movra_master_detail_layout.h"
#include "core/design/page_layouts/movra_tab_page_view.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/sidebar/movra_sidebar.h"
#include "core/design/text/shown_language.h"
#include "kivo_localization/l10n.h"

#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kEmailIcon = 57360;
constexpr IconGlyph kPhoneIcon = 57470;

MovraCircularAvatar* productLogo()
{
    MovraCircularAvatarOptions options;
    options.size = AvatarSize::medium;
    options.style = AvatarStyle::standard;
    return new MovraCircularAvatar(new SvgAssetWidget(appLogoAssetPath(AppName::quarro), 20, 20), options);
}

MovraCircularAvatar* practiceAvatar(const TenantTenant& tenant, const std::optional<QString>& avatar)
{
    // A missing avatar and an empty string are treated alike: both fall through to the initials.
    if (avatar && !avatar->isEmpty()) {
        return MovraCircularAvatar::image(*avatar);
    }
    // The name given as both parts: its first letter shows twice.
    return MovraCircularAvatar::initials(tenant.name, tenant.name, AvatarSize::medium);
}

MovraCircularAvatar* userAvatar(const MovraUserHuman& user)
{
    return MovraCircularAvatar::initials(user.humanUserData().firstName, user.humanUserData().lastName,
                                         AvatarSize::medium);
}

// The same person, membership and role, differing at most in the stored language and colour
// scheme.
bool sameUserButForAppSettings(const MovraUserHuman* a, const MovraUserHuman* b)
{
    // A null on either side counts as different, so the first user to arrive takes the full
    // rebuild in onState and not its shortcut.
    if (a == nullptr || b == nullptr || a->className() != b->className() || a->userId() != b->userId() ||
        a->email() != b->email() || a->azureB2cId() != b->azureB2cId() || a->userType() != b->userType()) {
        return false;
    }
    const HumanUserData& person = b->humanUserData();
    // A copy of a's data takes over b's language and colour scheme and must then equal b's data,
    // so a difference in another compared field still shows. With a = (Anna, language 1) and b =
    // (Anna, language 2) the copy matches; if b is called Anne it does not, and the result is
    // false.
    if (a->humanUserData().copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, person.systemLanguageId,
                                    person.systemColor) != person) {
        return false;
    }
    // Tenant membership lives in the derived class, out of reach of the comparisons above. If
    // neither user is a MovraUserTenant there is nothing more to compare; if both are, their
    // tenant data must be equal too.
    const auto* memberA = dynamic_cast<const MovraUserTenant*>(a);
    const auto* memberB = dynamic_cast<const MovraUserTenant*>(b);
    if ((memberA == nullptr) != (memberB == nullptr)) {
        return false;
    }
    return memberA == nullptr || memberA->tenantUserData() == memberB->tenantUserData();
}

} // namespace

// Runs the builder at once, even while hidden, so whatever the builder reads must be set before
// the slot is constructed.
ViewSlot::ViewSlot(std::function<QWidget*()> builder, QWidget* parent) : QWidget(parent), m_builder(std::move(builder))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

// While the slot is hidden, repeated calls cost a single build: they only set m_stale, and the
// next showEvent builds from what the builder reads by then. Three changes behind a hidden header
// end in one new widget.
void ViewSlot::rebuild()
{
    if (isVisible()) {
        build();
    } else {
        m_stale = true;
    }
}

void ViewSlot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_stale) {
        build();
    }
}

void ViewSlot::build()
{
    // Cleared on both ways in, from rebuild and from showEvent, so a later show does not build the
    // same content a second time.
    m_stale = false;
    // The old content leaves at once and the new one shows in the frame painted next.
    QWidget* current = m_content;
    QWidget* next = m_builder ? m_builder() : nullptr;
    replaceContent(this, current, next);
    m_content = next;
}

// Only the layout is prepared here; the builder first runs in showEvent, so a tab that is not
// opened does not create its page or start that page's reads.
MountWhileShown::MountWhileShown(std::function<QWidget*(QWidget* parent)> builder, QWidget* parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void MountWhileShown::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window also sends a show event. The content was kept through that
    // hide, so the check on m_content prevents a second page beside the first.
    if (!m_content && m_builder) {
        m_content = m_builder(this);
        if (m_content) {
            layout()->addWidget(m_content);
        }
    }
}

void MountWhileShown::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event type is tested first, so m_language.update() is called for language changes alone
    // and its answer is not used up by an unrelated change event.
    if (event->type() != QEvent::LanguageChange || !m_language.update()) {
        return;
    }
    // A content that cannot show the new language in place is built in it anew.
    if (m_content && !showsLanguageInPlace(m_content)) {
        layout()->removeWidget(m_content);
        discardLater(m_content);
        m_content = m_builder ? m_builder(this) : nullptr;
        if (m_content) {
            layout()->addWidget(m_content);
            if (isVisible()) {
                m_content->show();
            }
        }
    }
}

void MountWhileShown::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A tab left behind closes its state holder with its content; a hidden window is not leaving.
    if (m_content && !event->spontaneous()) {
        layout()->removeWidget(m_content);
        discardLater(m_content);
        m_content = nullptr;
    }
}

// The cubit's initialiser reads m_services, which the constructor has already moved the argument
// into. Members are initialised in the order they are declared in the class, so m_services has to
// stay declared ahead of m_cubit.
TenantSettingsPage::TenantSettingsPage(TenantId tenantId, TenantSettingsServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_cubit(
          new TenantSettingsCubit(std::move(tenantId), m_services.tenants, m_services.users, m_services.version, this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("tenantSettingsPage"));
    // Tells a holder such as MountWhileShown, which asks showsLanguageInPlace, to keep this page
    // on a language change; changeEvent below does the work instead.
    markShowsLanguageInPlace(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    ProviderScope::of(this)->provide<TenantSettingsCubit>(m_cubit);
    // The first view is built by hand, since the subscription below reports changes only from then
    // on. It also gives m_kind its value before onState or the stream callbacks compare against
    // it.
    rebuild(m_cubit->state());
    m_cubit->subscribe(this, [this](const TenantSettingsState& previous, const TenantSettingsState& current) {
        onState(previous, current);
    });
    const QPointer<TenantSettingsCubit> cubit(m_cubit);
    followChangeEvents(m_services.changeStream, this, [this, cubit](const ChangeEvent& event) {
        // Only the loaded view listens: the error view is never reloaded by an event.
        if (!cubit || m_kind != TenantSettingsViewKind::loaded) {
            return;
        }
        const TenantSettingsState& state = cubit->state();
        // The event must concern the shown user or the shown practice. An event for another team
        // member's id matches neither filter and causes no read; a part that is still absent is
        // skipped before its id is asked for.
        if ((state.user && ChangeEventFilter::forId(state.user->userId()).matches(event)) ||
            (state.tenant && ChangeEventFilter::forId(state.tenant->id).matches(event))) {
            cubit->start(cubit->init());
        }
    });
    // The loaded view stays while it reads; only what changed meanwhile is built anew.
    followReconnections(m_services.changeStream, this, [this, cubit] {
        if (cubit && m_kind == TenantSettingsViewKind::loaded) {
            cubit->start(cubit->init());
        }
    });
    // Started last, so the state changes it causes find the subscription already in place.
    m_cubit->start(m_cubit->init());
}

// Picks the smallest update that still shows the new state. A different view kind rebuilds;
// loading to loading does nothing; error to error rebuilds only for a different failure; within
// the loaded view the fields the page shows are compared one by one, so a change in isLoading
// alone leaves the widgets untouched.
void TenantSettingsPage::onState(const TenantSettingsState& previous, const TenantSettingsState& current)
{
    const TenantSettingsViewKind kind = tenantSettingsViewKind(current);
    if (kind != m_kind) {
        rebuild(current);
        return;
    }
    if (kind != TenantSettingsViewKind::loaded) {
        if (kind == TenantSettingsViewKind::error && !sameFailure(previous.failure, current.failure)) {
            rebuild(current);
        }
        return;
    }
    // Users are compared by value after the pointers, because a repeated read can deliver an equal
    // user in a new object, and that must not rebuild the page.
    const bool sameUser = previous.user == current.user ||
                          (previous.user && current.user && *previous.user == *current.user);
    // The shortcut needs every other shown field to be equal. If the language and the avatar
    // change in the same step, the full rebuild below runs, as setUser alone would leave the old
    // avatar in the sidebar.
    if (!sameUser && sameUserButForAppSettings(previous.user.get(), current.user.get()) &&
        previous.tenant == current.tenant && previous.avatar == current.avatar &&
        previous.activeSidebarItem == current.activeSidebarItem && previous.packageInfo == current.packageInfo) {
        // A saved language or colour scheme: nothing the page shows but the user-settings tab
        // changes, and that tab already shows the user's pick. Built anew, the page would close a
        // list the user has opened again; the tab takes the stored user instead.
        for (auto* section : findChildren<TenantSettingsSettings*>()) {
            section->setUser(current.user);
        }
        return;
    }
    if (!sameUser || previous.tenant != current.tenant || previous.avatar != current.avatar ||
        previous.activeSidebarItem != current.activeSidebarItem || previous.packageInfo != current.packageInfo) {
        rebuild(current);
    }
}

void TenantSettingsPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_language.update()) {
        showLanguage(m_cubit->state());
    }
}

// Relabels the existing widgets where it can and falls back to rebuild where it cannot. The error
// view is always rebuilt, because its text is fixed when errorView creates the alert.
void TenantSettingsPage::showLanguage(const TenantSettingsState& state)
{
    if (m_kind == TenantSettingsViewKind::error) {
        rebuild(state);
        return;
    }
    if (m_kind != TenantSettingsViewKind::loaded || !m_loaded || !m_tabs) {
        return; // the progress indicator has no text
    }
    // m_kind describes the view on screen, while the state comes straight from the cubit. If the
    // two disagree, relabelling would read parts the state may not hold, so the matching view is
    // built instead.
    if (tenantSettingsViewKind(state) != TenantSettingsViewKind::loaded) {
        rebuild(state);
        return;
    }
    // The views of what was loaded, in the new language: nothing is read again, and the tab
    // shown keeps its page (which shows the language itself).
    const bool admin = m_services.settings && isTabAdministrator(m_services.settings->state());
    QStringList titles;
    for (const TenantSettingsTab tab : tenantSettingsTabs(state.activeSidebarItem, admin)) {
        titles.append(tenantSettingsTabTitle(tab));
    }
    // New titles can only be put on the same set of tabs. If the role in the settings has changed
    // since the tabs were built, "Integrations" comes or goes, the counts differ by one, and the
    // view is built anew.
    if (titles.size() != m_tabs->tabBar()->count()) {
        rebuild(state);
        return;
    }
    // Set before the slots are touched: showLanguageInSidebar and the slots' builders both read
    // m_viewState, not the argument.
    m_viewState = state;
    m_tabs->setTitles(titles);
    m_loaded->setTitle(L10n::current().settings_page_sidebar_title());
    // The sidebar shown says it on its own widgets; a part not shown is built when it shows.
    for (ViewSlot* slot : {m_sidebar.data(), m_expandedHeader.data()}) {
        // A false answer covers a hidden slot as well as widgets that could not take the new
        // texts. For a hidden slot rebuild only marks it stale, so it gets its new texts when it
        // is next shown.
        if (!showLanguageInSidebar(slot)) {
            slot->rebuild();
        }
    }
    m_collapsedHeader->rebuild();
}

// Replaces the entire content, and with it the open tab and any state held in its widgets, which
// is why onState and showLanguage try lighter updates first.
void TenantSettingsPage::rebuild(const TenantSettingsState& state)
{
    m_kind = tenantSettingsViewKind(state);
    QWidget* next = nullptr;
    switch (m_kind) {
    case TenantSettingsViewKind::loaded: next = loadedView(state); break;
    case TenantSettingsViewKind::error: next = errorView(state); break;
    case TenantSettingsViewKind::loading: {
        next = new QWidget;
        auto* layout = new QVBoxLayout(next);
        layout->addWidget(new MovraProgressIndicator(true), 0, Qt::AlignCenter);
        next->setObjectName(QStringLiteral("tenantSettingsLoading"));
        break;
    }
    }
    if (m_content) {
        m_layout->removeWidget(m_content);
        // A tap on a sidebar entry can lead here through the cubit, so a widget inside the old
        // content may still be running its handler. It must not be deleted on the spot.
        discardLater(m_content);
    }
    m_content = next;
    m_layout->addWidget(next);
    // Shown now, not after the next turn of the event loop (as a layout shows a widget added to a
    // shown parent), so the next frame shows it.
    if (isVisible()) {
        next->show();
    }
}

QWidget* TenantSettingsPage::errorView(const TenantSettingsState& state)
{
    // Falls back twice: a state without a failure uses the default error code, and a code that has
    // no message of its own yields an empty text, which is then replaced by the default message.
    // The alert is thus not left blank for an unknown code.
    QString text = L10n::message(state.failure ? state.failure->errorCode() : Failure::defaultErrorCode());
    if (text.isEmpty()) {
        text = L10n::message(Failure::defaultErrorCode());
    }
    MovraAlertOptions options;
    options.text = text;
    options.size = AlertSize::large;
    options.style = AlertStyle::error;
    auto* alert = new MovraAlert(options);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->addStretch(1);
    layout->addWidget(new GridRow({new GridItem(12, 12, 6, alert)}, GridRow::MainAxisAlignment::center));
    layout->addStretch(1);
    auto* view = new GridContainer(column);
    view->setObjectName(QStringLiteral("tenantSettingsError"));
    return view;
}

QWidget* TenantSettingsPage::loadedView(const TenantSettingsState& state)
{
    MovraMasterDetailLayoutOptions options;
    options.title = L10n::current().settings_page_sidebar_title();
    // A part built anew later shows the state the view shows then.
    m_viewState = state;
    // The builder reads m_viewState through this each time it runs, not the state of this call.
    // The slots already run it in their constructors, so the optional has to be filled before they
    // are created.
    const auto sidebarNow = [this] { return sidebar(*m_viewState); };
    m_sidebar = new ViewSlot(sidebarNow);
    // The sidebar and the expanded header get separate slots with the same builder, because a
    // widget can have only one parent. Both trees therefore contain the same object names.
    m_expandedHeader = new ViewSlot(sidebarNow);
    m_collapsedHeader = new ViewSlot([this] { return collapsedHeader(*m_viewState); });
    options.sidebar = m_sidebar;
    options.expandedHeader = m_expandedHeader;
    options.collapsedHeader = m_collapsedHeader;
    m_tabs = tabView(state);
    options.tabs = m_tabs;
    auto* layout = new MovraMasterDetailLayout(options);
    layout->setObjectName(QStringLiteral("tenantSettingsLoaded"));
    m_loaded = layout;
    return layout;
}

MovraTabPageView* TenantSettingsPage::tabView(const TenantSettingsState& state)
{
    // Without a settings cubit the viewer counts as no administrator, so "Integrations" is left
    // out.
    const bool admin = m_services.settings && isTabAdministrator(m_services.settings->state());
    QList<MovraTabPageEntry> entries;
    for (const TenantSettingsTab tab : tenantSettingsTabs(state.activeSidebarItem, admin)) {
        // The builders run when a tab is shown, long after the reference passed in may have gone,
        // so they hold their own copy of the state and a guarded pointer to the page.
        const TenantSettingsState snapshot = state;
        QPointer<TenantSettingsPage> self(this);
        entries.append(
            MovraTabPageEntry{tenantSettingsTabTitle(tab), [self, tab, snapshot](QWidget* parent) -> QWidget* {
                                  return new MountWhileShown(
                                      [self, tab, snapshot](QWidget* mountParent) -> QWidget* {
                                          if (!self) {
                                              return new QWidget(mountParent);
                                          }
                                          // The stored user may have changed since
                                          // (see onState).
                                          TenantSettingsState now = snapshot;
                                          // Only the user is refreshed, since onState can accept a
                                          // new user without rebuilding the tabs. A new practice
                                          // or avatar rebuilds the whole view and so brings a new
                                          // snapshot. If the cubit holds no user, the snapshot's
                                          // stays, because the legal tab dereferences it.
                                          if (const auto& user = self->m_cubit->state().user) {
                                              now.user = user;
                                          }
                                          return self->tabPage(tab, now, mountParent);
                                      },
                                      parent);
                              }});
    }
    auto* tabs = new MovraTabPageView(entries, QMargins(16, 16, 16, 16));
    tabs->setObjectName(QStringLiteral("tenantSettingsTabs_") + sectionName(state.activeSidebarItem));
    return tabs;
}

// Needs a state with the user and the practice present: the two legal tabs dereference them
// without a check.
QWidget* TenantSettingsPage::tabPage(TenantSettingsTab tab, const TenantSettingsState& state, QWidget* parent)
{
    QWidget* page = nullptr;
    switch (tab) {
    case TenantSettingsTab::userSettings: page = new TenantSettingsSettings(state.user, m_services, parent); break;
    case TenantSettingsTab::userLegal: page = createUserLegalView(*state.user, m_services.openUrl, parent); break;
    case TenantSettingsTab::team:
        // A team page factory in the services takes the place of the built-in team view.
        page = m_services.teamPage ? m_services.teamPage(parent) : new TenantTeamMember(m_services, parent);
        break;
    case TenantSettingsTab::tenantLegal: page = createTenantLegalView(*state.tenant, m_services.openUrl, parent); break;
    case TenantSettingsTab::integrations: page = new TenantSettingsApi(m_services.users, parent); break;
    case TenantSettingsTab::units: {
        // The role is looked up whenever the view asks, not fixed when the tab is built, and the
        // guarded pointer turns the answer to false once the settings cubit is gone.
        QPointer<SettingsCubit> settings = m_services.settings;
        page = new UnitSettings(
            m_services.labData, [settings] { return settings && isTabAdministrator(settings->state()); }, parent);
        break;
    }
    }
    // Indexed by the enum's value, so the order must follow TenantSettingsTab: team is 2 and gives
    // "teamTab". A tab added to the enum needs its name at the same position here.
    static const char* const names[] = {"userSettingsTab", "userLegalTab",    "teamTab",
                                        "tenantLegalTab",  "integrationsTab", "unitsTab"};
    page->setObjectName(QString::fromLatin1(names[int(tab)]));
    return page;
}

// Describes the three sidebar entries without creating widgets, so sidebar can build from the
// result and showLanguageInSidebar can apply it to existing widgets. User and practice are
// dereferenced unchecked, so the state must be that of the loaded view.
QList<MovraAvatarAccordionOptions> TenantSettingsPage::sidebarEntries(const TenantSettingsState& state)
{
    const L10nInternal& texts = L10n::current();
    const MovraUserHuman& user = *state.user;
    const TenantTenant& tenant = *state.tenant;
    const bool admin = isSidebarAdministrator(state.user.get());
    const TenantSettingsSidebarType active = state.activeSidebarItem;
    QPointer<TenantSettingsCubit> cubit(m_cubit);
    const auto select = [cubit](TenantSettingsSidebarType section) {
        return [cubit, section] {
            if (cubit) {
                cubit->changeActiveSidebarItem(section);
            }
        };
    };
    // Each opens its dialog; the dialogs' changes come back through the change stream.
    const routes::Pusher pusher = m_services.pushRoute;
    const auto open = [pusher](auto pushDialog, auto arguments) {
        return [pusher, pushDialog, arguments] { pushDialog(pusher, arguments); };
    };

    // "My data"
    MovraAvatarAccordionOptions me;
    // The shared pointer is captured so that the user outlives this call; capturing the
    // reference's address instead would dangle once the state is replaced. The avatar is a
    // function because each call has to yield a new widget.
    const auto userPtr = state.user;
    me.avatar = [userPtr] { return userAvatar(*userPtr); };
    me.title = displayName(user);
    me.subtitle = displayRole(user);
    me.dialogTitle = texts.settings_veterinarian_sidebar_item_title();
    me.onTap = select(TenantSettingsSidebarType::user);
    me.onEdit = open(&EditUserDialog::push, EditUserDialog::Arguments{});
    const QString email = user.email();
    const QString emailLabel = texts.personal_data_form_email();
    me.infoBars = [email, emailLabel] { return QList<QWidget*>{MovraInfoBar::sidebar(kEmailIcon, email, emailLabel)}; };
    const auto signOut = m_services.signOut;
    me.primaryAction = MovraButtonAction(texts.settings_page_logout(), [signOut] {
        if (signOut) {
            signOut();
        }
    });
    me.isActive = active == TenantSettingsSidebarType::user;
    me.maxLines = 2;

    // The practice
    MovraAvatarAccordionOptions practice;
    const std::optional<QString> avatar = state.avatar;
    // Although tenant is a reference here, capturing it by value copies the whole practice into
    // the function, so the card does not depend on the state passed in.
    practice.avatar = [tenant, avatar] { return practiceAvatar(tenant, avatar); };
    practice.title = tenant.name;
    practice.subtitle = displayAddress(tenant.address);
    practice.dialogTitle = texts.tenant_sidebar_item_mobile_dialog_title();
    practice.onTap = select(TenantSettingsSidebarType::tenant);
    // For anyone else onEdit and primaryAction keep their defaults, so the practice entry offers
    // neither editing nor inviting.
    if (admin) {
        practice.onEdit = open(&EditTenantDialog::push, EditTenantDialog::Arguments{tenant.id});
        practice.primaryAction =
            MovraButtonAction(texts.tenant_sidebar_item_invite_team_member(),
                              open(&InviteTeamMemberDialog::push, InviteTeamMemberDialog::Arguments{tenant.id}));
    }
    const QString emailTitle = texts.tenant_sidebar_item_email();
    const QString phoneTitle = texts.tenant_sidebar_item_mobile();
    practice.infoBars = [tenant, emailTitle, phoneTitle] {
        QList<QWidget*> bars;
        // The first address and the first phone number are shown, and an empty list adds no bar. A
        // practice with two addresses and no phone gets one bar, for the first address.
        if (!tenant.emailAddresses.isEmpty()) {
            bars.append(MovraInfoBar::sidebar(kEmailIcon, tenant.emailAddresses.first().address, emailTitle));
        }
        if (!tenant.phoneNumbers.isEmpty()) {
            bars.append(MovraInfoBar::sidebar(kPhoneIcon, displayPhoneNumber(tenant.phoneNumbers.first()), phoneTitle));
        }
        return bars;
    };
    practice.isActive = active == TenantSettingsSidebarType::tenant;
    practice.maxLines = 2;

    // The software
    MovraAvatarAccordionOptions software;
    software.avatar = [] { return productLogo(); };
    software.title = texts.external_lab_profile_edit_view_form_external_lab();
    software.subtitle = texts.settings_software_subtitle();
    software.dialogTitle = texts.settings_software_mobile_dialog_title();
    software.onTap = select(TenantSettingsSidebarType::software);
    QPointer<TenantSettingsPage> self(this);
    const std::optional<PackageInfo> packageInfo = state.packageInfo;
    software.primaryAction = MovraButtonAction(texts.settings_page_about_dialog_button(), [self, packageInfo] {
        if (self) {
            self->showAboutDialog(packageInfo);
        }
    });
    software.isActive = active == TenantSettingsSidebarType::software;
    software.maxLines = 2;

    return {me, practice, software};
}

// The names the tests and the keyboard walk find the entries by, in the sidebar's order.
constexpr const char* kSidebarItemNames[] = {"veterinarianSidebarItem", "tenantSidebarItem", "quarroSidebarItem"};

QWidget* TenantSettingsPage::sidebar(const TenantSettingsState& state)
{
    // Each entry under a subtitle that says what its details dialog is titled.
    QList<QWidget*> sections;
    const QList<MovraAvatarAccordionOptions> entries = sidebarEntries(state);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* item = new MovraAvatarAccordion(entries[i]);
        // Names are matched to entries by position, so a new or moved entry in sidebarEntries
        // needs the same change in kSidebarItemNames; with a fourth entry and three names the
        // index would run past the array.
        item->setObjectName(QString::fromLatin1(kSidebarItemNames[i]));
        sections.append(new MovraSidebarSection(new MovraSidebarSubtitle(entries[i].dialogTitle), {item}));
    }
    auto* column = new MovraMasterDetailSidebar(nullptr, sections);
    column->setObjectName(QStringLiteral("tenantSettingsSidebar"));
    return column;
}

// Puts freshly made entries onto the widgets already in the slot, which keeps those widgets alive.
// Returning false may leave some entries in the new language and others in the old, so the caller
// must then rebuild the slot.
bool TenantSettingsPage::showLanguageInSidebar(ViewSlot* slot)
{
    if (!slot || !slot->isVisible() || !slot->content() || !m_viewState) {
        return false;
    }
    const QList<MovraAvatarAccordionOptions> entries = sidebarEntries(*m_viewState);
    const QList<MovraSidebarSection*> sections = slot->content()->findChildren<MovraSidebarSection*>();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The search starts at the slot's own content, not at the page, because the other slot can
        // hold an entry of the same name.
        auto* item = slot->content()->findChild<MovraAvatarAccordion*>(QString::fromLatin1(kSidebarItemNames[i]));
        const auto section = std::find_if(sections.begin(), sections.end(), [item](MovraSidebarSection* candidate) {
            return item != nullptr && candidate->isAncestorOf(item);
        });
        // The order of the tests matters: an item that was not found matches no section, so the
        // first test stops the chain before item or the section is dereferenced.
        if (section == sections.end() || !(*section)->subtitle() ||
            !(*section)->subtitle()->setTitle(entries[i].dialogTitle) || !item->setOptions(entries[i])) {
            return false;
        }
    }
    return true;
}

// Shows the active entry alone, with the same avatar, title and subtitle that sidebarEntries gives
// it; a change to an entry's texts has to be made in both places.
QWidget* TenantSettingsPage::collapsedHeader(const TenantSettingsState& state)
{
    const L10nInternal& texts = L10n::current();
    MovraAvatarBarOptions options;
    switch (state.activeSidebarItem) {
    case TenantSettingsSidebarType::user:
        options.avatar = userAvatar(*state.user);
        options.title = displayName(*state.user);
        options.subtitle = displayRole(*state.user);
        break;
    case TenantSettingsSidebarType::tenant:
        options.avatar = practiceAvatar(*state.tenant, state.avatar);
        options.title = state.tenant->name;
        options.subtitle = displayAddress(state.tenant->address);
        break;
    case TenantSettingsSidebarType::software:
        options.avatar = productLogo();
        options.title = texts.external_lab_profile_edit_view_form_external_lab();
        options.subtitle = texts.settings_software_subtitle();
        break;
    }
    // Like the sidebar's cards: two lines, then an ellipsis and the tooltip.
    options.maxLines = 2;
    auto* bar = new MovraAvatarBar(options);
    bar->setObjectName(QStringLiteral("tenantSettingsCollapsedHeader"));
    return bar;
}

void TenantSettingsPage::showAboutDialog(const std::optional<PackageInfo>& packageInfo)
{
    const L10nInternal& texts = L10n::current();
    // The version may not have been read yet, or may be empty; the text then starts directly with
    // the title. Otherwise version "1.2.3" with build "45" gives "1.2.3 (45)", a blank line, the
    // title and the text below it.
    const QString version = packageInfo ? packageInfo->displayText() : QString();
    QString text;
    if (!version.isEmpty()) {
        text = version + QStringLiteral("\n\n");
    }
    text += texts.settings_page_about_dialog_content_title() + QLatin1Char('\n') +
            texts.settings_page_about_dialog_content_text();
    DialogRoute* route = showMessageBox(this, popAction(texts.recovery_mode_script_page_close_button()), text,
                                        texts.settings_software_subtitle());
    // Without a route there is no finished signal to wait for, and connecting to a null sender
    // would only produce a warning.
    if (!route) {
        return;
    }
    QPointer<TenantSettingsPage> self(this);
    connect(route, &DialogRoute::finished, this, [self] {
        // Texts the dialog may have switched are made current again.
        if (self && self->m_services.settings) {
            self->m_services.settings->reloadAppLanguage();
        }
    });
}

// Hands the page out as a plain QWidget. As usual in Qt, a given parent owns and deletes it; with
// a null parent that falls to the caller.
QWidget* createTenantSettingsPage(const TenantId& tenantId, const TenantSettingsServices& services, QWidget* parent)
{
    return new TenantSettingsPage(tenantId, services, parent);
}

} // namespace movra
