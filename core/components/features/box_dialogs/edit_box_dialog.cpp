/*
 * Runs the dialog that edits or deletes one box. The page creates the edit cubit, starts its read
 * and shows an overlay until the state is loaded; from that state it then builds the two section
 * cubits and the view. On save, the view checks the forms, joins both section states into one set
 * of values and hands them to the edit cubit. That cubit's state changes come back to the view,
 * which shows or removes its own overlay and closes the route on completion.
 */
#include "core/components/features/box_dialogs/edit_box_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/bare_column.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kEditBoxIcon = 57450;

// Does nothing for a null widget or one without a route, so a guarded pointer that has been
// cleared can be passed in.
void popRouteOf(QWidget* widget)
{
    if (DialogRoute* route = widget ? DialogRoute::of(widget) : nullptr) {
        route->pop();
    }
}

} // namespace

EditBoxValues editBoxValues(const BoxConfigurationState& configuration, const NetworkLanguageSettingsState& network)
{
    EditBoxValues values;
    values.name = configuration.name;
    values.ipAddress = network.ipAddress;
    values.subnetMask = network.subnetMask;
    values.gateway = network.gateway;
    values.dns = network.dns;
    values.boxLanguage = network.boxLanguage;
    // Only the reference of the country is sent; with no country chosen, values.country keeps its
    // default.
    if (network.country) {
        values.country = network.country->reference;
    }
    values.timezone = network.boxTimezoneReference;
    return values;
}

// --- the view ---------------------------------------------------------------------------------

EditBoxView::EditBoxView(EditBoxCubit* cubit, BoxConfigurationCubit* configuration,
                         NetworkLanguageSettingsCubit* network, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_configuration(configuration)
    , m_network(network)
{
    setObjectName(QStringLiteral("editBoxView"));
    const L10nInternal& l10n = L10n::current();
    // The lambdas below are stored and run later, so they hold guarded pointers: a section builder
    // returns null once its cubit is gone, and a button does nothing once the view is gone.
    const QPointer<EditBoxView> self(this);
    const QPointer<BoxConfigurationCubit> configurationHolder(configuration);
    const QPointer<NetworkLanguageSettingsCubit> networkHolder(network);

    MovraDialogOptionGroup<MovraDialogOption> group;
    MovraDialogOption configurationOption;
    configurationOption.title = l10n.tavrin_box_dialog_configuration_title();
    configurationOption.builder = [configurationHolder](QWidget* parent) -> QWidget* {
        return configurationHolder ? new BoxConfigurationSection(configurationHolder, true, {}, parent) : nullptr;
    };
    MovraDialogOption networkOption;
    networkOption.title = l10n.box_add_lab_device_dialog_settings_form_server_ip();
    networkOption.builder = [networkHolder](QWidget* parent) -> QWidget* {
        return networkHolder ? new BoxNetworkSettingsSection(networkHolder, parent) : nullptr;
    };
    MovraDialogOption displayOption;
    displayOption.title = l10n.tavrin_box_dialog_network_language_display_language_title();
    displayOption.builder = [networkHolder](QWidget* parent) -> QWidget* {
        return networkHolder ? new BoxLanguageSection(networkHolder, parent) : nullptr;
    };
    group.options = {configurationOption, networkOption, displayOption};

    MovraAnchorDialogOptions options;
    options.title = l10n.edit_box_dialog_title();
    options.icon = kEditBoxIcon;
    options.groups = {group};
    // Evaluated at each call, so the answer follows the section states of that moment, not those
    // at construction.
    options.hasDataChanged = [self] { return self && self->hasDataChanged(); };
    options.primaryAction =
        MovraBottomButtonBarAction(l10n.internal_lab_profile_edit_view_primary_action_edit(), ActionCallback([self] {
                                       if (self) {
                                           self->complete();
                                       }
                                   }));
    options.secondaryAction = MovraBottomButtonBarAction(l10n.edit_box_dialog_delete_CTA(), ActionCallback([self] {
                                                             if (self) {
                                                                 self->deleteBox();
                                                             }
                                                         }));
    m_dialog = new MovraAnchorDialog(std::move(options), this);
    bareColumn(this)->addWidget(m_dialog);

    listenTo<EditBoxState>(*cubit, this, [this](const EditBoxState& previous, const EditBoxState& current) {
        onState(previous, current);
    });
    // Applies the state the cubit already has. With the same state as previous and current the
    // completion test is false, so this call can raise the overlay but never pops the route.
    onState(cubit->state(), cubit->state());
}

// A section cubit that no longer exists counts as unchanged.
bool EditBoxView::hasDataChanged() const
{
    if (m_configuration && m_configuration->state().hasDataChanged) {
        return true;
    }
    return m_network && m_network->state().hasDataChanged;
}

void EditBoxView::onState(const EditBoxState& previous, const EditBoxState& current)
{
    // Reacts to the step from false to true only; later states that are still complete do not pop
    // a second time.
    if (current.isComplete && !previous.isComplete) {
        popRouteOf(this);
    }
    // m_overlay also serves as the flag for "shown": two loading states in a row make one overlay,
    // not two.
    if (current.isLoading && !m_overlay) {
        m_overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
        m_overlay->setObjectName(QStringLiteral("editBoxLoadingOverlay"));
        m_overlay->show();
    } else if (!current.isLoading && m_overlay) {
        // deleteLater() destroys the overlay only when control is back in the event loop, so it is
        // hidden first; clearing the pointer lets the next load create a new one.
        m_overlay->hide();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void EditBoxView::complete()
{
    if (!m_cubit || !m_configuration || !m_network || m_cubit->state().isLoading) {
        return;
    }
    // The first invalid form stops; each shows its own messages.
    if (!m_configuration->isFormValid() || !m_network->isFormValid() || !m_network->isLanguageFormValid()) {
        return;
    }
    // A copy, so that the addresses the user confirms are the ones saved, even if the section
    // state changes while the question is open.
    const NetworkLanguageSettingsState network = m_network->state();
    if (!m_network->didNetworkSettingsChange()) {
        save(network);
        return;
    }
    const QPointer<EditBoxView> self(this);
    confirmNetworkSettings(this, network, [self, network] {
        if (self) {
            self->save(network);
        }
    });
}

void EditBoxView::save(const NetworkLanguageSettingsState& network)
{
    // Checked again because the confirmation can arrive long after complete() ran. The
    // configuration is read from its cubit now, whereas the network values are the copy handed in.
    if (!m_cubit || !m_configuration || m_cubit->isClosed()) {
        return;
    }
    m_cubit->updateBox(editBoxValues(m_configuration->state(), network));
}

void EditBoxView::deleteBox()
{
    if (!m_cubit || m_cubit->state().isLoading) {
        return;
    }
    const L10nInternal& l10n = L10n::current();
    // The two buttons close the box with true for delete and false for abort; the handler below
    // depends on these values.
    DialogRoute* route = showMessageBox(this, popAction(l10n.edit_box_dialog_delete_CTA(), QVariant(true)),
                                        l10n.edit_box_dialog_delete_box_body(), l10n.edit_box_dialog_delete_box_title(),
                                        popAction(l10n.lab_device_delete_dialog_abort_button(), QVariant(false)));
    if (!route) {
        return;
    }
    // The connection ends with the view, but the cubit has its own lifetime and is therefore
    // guarded separately.
    const QPointer<EditBoxCubit> holder(m_cubit);
    connect(route, &DialogRoute::finished, this, [holder](const QVariant& result) {
        // Only an explicit true deletes; a close that carries no result is treated like abort.
        if (result.isValid() && result.toBool() && holder && !holder->isClosed()) {
            holder->deleteBox();
        }
    });
}

// --- the page ---------------------------------------------------------------------------------

const FormKey& EditBoxPage::configFormKey()
{
    // Created on the first call and kept until the program ends, so each caller gets the same key.
    static const FormKey key;
    return key;
}

const FormKey& EditBoxPage::networkFormKey()
{
    static const FormKey key;
    return key;
}

const FormKey& EditBoxPage::languageFormKey()
{
    // Kept apart from the network key because complete() validates the address form and the
    // display form separately.
    static const FormKey key;
    return key;
}

// Sets up the edit cubit, the failure listener and an empty content widget; the view follows in
// onState() once the box has been read.
EditBoxPage::EditBoxPage(TenantId tenantId, BoxSerialNumber serialNumber, BoxDialogDependencies dependencies,
                         QWidget* parent)
    : QWidget(parent)
    , m_repositories(dependencies.completedFrom(parent))
{
    setObjectName(QStringLiteral("editBoxPage"));
    m_cubit = new EditBoxCubit(m_repositories.countries, m_repositories.boxLanguages, m_repositories.boxTimezones,
                               m_repositories.boxes, std::move(tenantId), std::move(serialNumber), this);
    ProviderScope::of(this)->provide<EditBoxCubit>(m_cubit);
    // Any failure closes the dialog once its error box has been closed.
    auto* failures = new BlocFailureListener<EditBoxCubit>(
        nullptr, this, [self = QPointer<EditBoxPage>(this)](const EditBoxState&) { popRouteOf(self); });
    bareColumn(this)->addWidget(failures);
    m_content = new QWidget(failures);
    bareColumn(m_content);
    failures->layout()->addWidget(m_content);

    buildFrom<EditBoxState>(*m_cubit, this, [this](const EditBoxState& state) { onState(state); });
    // Reading starts only with a full set of repositories, and after the subscription above, so
    // the states it emits reach onState().
    if (m_repositories.isComplete()) {
        m_cubit->start(m_cubit->initialize());
    }
}

EditBoxPage::~EditBoxPage()
{
    // The cubits are children of the page and are still alive here, as Qt deletes children after
    // this body. Closing them first makes the isClosed() checks in pending callbacks hold. The
    // section cubits are null if the box was never loaded.
    m_cubit->close();
    if (m_configuration) {
        m_configuration->close();
    }
    if (m_network) {
        m_network->close();
    }
}

void EditBoxPage::onState(const EditBoxState& state)
{
    if (!state.isLoaded()) {
        // Several unloaded states in a row share one overlay.
        if (!m_loading) {
            m_loading = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), this);
            m_loading->setObjectName(QStringLiteral("editBoxReadingOverlay"));
            m_loading->show();
        }
        return;
    }
    if (m_loading) {
        m_loading->hide();
        m_loading->deleteLater();
        m_loading = nullptr;
    }
    // Later loaded states, such as those during a save, stop here; rebuilding the sections would
    // throw away what the user has entered.
    if (m_view) {
        return;
    }
    // Made once, with the box and the lists that were read.
    m_configuration = new BoxConfigurationCubit(m_repositories.boxes, configFormKey(), state.box, this);
    NetworkLanguageSettingsInit init;
    // The box supplies the four addresses and makes the section start as complete.
    init.editBox = state.box;
    // A list that is absent from the state is offered as an empty one.
    init.countries = state.countries.value_or(QList<CountryEntity>{});
    init.boxLanguages = state.boxLanguages.value_or(QList<BoxLanguageEntity>{});
    init.boxTimezones = state.boxTimezones.value_or(QList<BoxTimezone>{});
    // These choices also become the baseline against which later edits are compared.
    init.initialCountry = state.country();
    init.initialLanguage = state.language();
    init.initialTimezone = state.timezone();
    init.languageFormKey = languageFormKey();
    m_network = new NetworkLanguageSettingsCubit(m_repositories.boxLanguages, m_repositories.boxTimezones,
                                                 m_repositories.countries, networkFormKey(), init, this);
    // Both section cubits are in the page's scope before the view and its sections are created.
    ProviderScope* scope = ProviderScope::of(this);
    scope->provide<BoxConfigurationCubit>(m_configuration);
    scope->provide<NetworkLanguageSettingsCubit>(m_network);
    m_view = new EditBoxView(m_cubit, m_configuration, m_network, m_content);
    m_content->layout()->addWidget(m_view);
}

// The parameters are taken by value so that the coroutine owns them while it is suspended; the
// route's result is awaited and dropped.
QCoro::Task<> EditBoxDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    co_await std::move(pushed);
}

QWidget* EditBoxDialog::build(QWidget* parent, TenantId tenantId, BoxSerialNumber serialNumber)
{
    // Passes no dependencies of its own; the page's constructor completes the empty set from the
    // parent.
    return new EditBoxPage(std::move(tenantId), std::move(serialNumber), {}, parent);
}

} // namespace movra
