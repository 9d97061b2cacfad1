/*
 * Builds the create dialog: a page that owns three state holders, and a view that shows them as a
 * two-step stepper. Step sections report to the CreateBoxCubit, whose emitted states come back
 * through onState to refresh the step marks, toggle the loading overlay and close the route on
 * success. Saving runs from the second step's action through a confirmation to createBox.
 * Callbacks hold the view and the holders through QPointer and test them before use, because they
 * can run after the dialog is gone.
 */
#include "core/components/features/box_dialogs/create_box_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/display_texts/display_texts.h"
#include "core/components/features/box_dialogs/box_sections.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/avatars/movra_circular_avatar.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/layout/bare_column.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kBoxIcon = 57397;

// Wraps a plain false in a task, so that the lambda in validatorOf can return it without being a
// coroutine itself.
QCoro::Task<bool> refused()
{
    co_return false;
}

template<class Holder>
std::function<QCoro::Task<bool>()> validatorOf(QPointer<Holder> holder)
{
    // The lambda hands on the holder's own task instead of awaiting it, so its captures are not
    // needed once it has returned. A holder that is gone or closed counts as not valid.
    return [holder]() -> QCoro::Task<bool> {
        if (!holder || holder->isClosed()) {
            return refused();
        }
        return holder->validate();
    };
}

} // namespace

// --- preview row ------------------------------------------------------------------------------

BoxDetails::BoxDetails(BoxMode, const QString& name, const QString& serialNumber, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("boxDetails"));
    MovraCircularAvatarOptions avatar;
    avatar.style = AvatarStyle::success;
    MovraAvatarBarOptions options;
    options.avatar = MovraCircularAvatar::icon(kBoxIcon, avatar);
    options.title = name;
    // A box is added only once it answered online: the preview always says so.
    options.subtitle = serialNumber + QStringLiteral(", ") + displayStatus(BoxMode::online);
    options.onPressed = MovraButtonActionOnPressed(ActionCallback());
    m_bar = new MovraAvatarBar(std::move(options), this);
    bareColumn(this)->addWidget(m_bar);
}

// --- the dialog -------------------------------------------------------------------------------

CreateBoxView::CreateBoxView(CreateBoxCubit* cubit, BoxConfigurationCubit* configuration,
                             NetworkLanguageSettingsCubit* network, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_configuration(configuration)
    , m_network(network)
{
    setObjectName(QStringLiteral("createBoxView"));
    const QPointer<CreateBoxView> self(this);
    const QPointer<NetworkLanguageSettingsCubit> networkHolder(network);

    // A failure of the create call: once its box is closed, the network step must be
    // confirmed again.
    auto* failures = new BlocFailureListener<CreateBoxCubit>(nullptr, this, [networkHolder](const CreateBoxState&) {
        if (networkHolder) {
            networkHolder->resetFailure();
        }
    });
    // The checks of the first step report their own failures.
    auto* stepFailures = new BlocFailureListener<BoxConfigurationCubit>(nullptr, failures);
    failures->layout()->addWidget(stepFailures);
    // The listeners are nested: the view holds failures, that holds stepFailures, and that holds
    // m_body. m_body is the parent of both the stepper and the loading overlay, so the overlay can
    // lie over the stepper.
    m_body = new QWidget(stepFailures);
    stepFailures->layout()->addWidget(m_body);
    bareColumn(this)->addWidget(failures);

    MovraStepperDialogOptions options;
    options.title = L10n::current().tavrin_box_dialog_title();
    options.icon = kBoxIcon;
    // The capture copies the QPointer, not a raw pointer, so a deleted cubit reads as null and the
    // answer is false.
    options.hasDataChanged = [cubit = m_cubit] { return cubit && cubit->hasDataChanged(); };
    // stepOptions returns two entries without section builders; these are added below by index, 0
    // for the configuration and 1 for the network.
    options.optionGroup.options = stepOptions();
    const QPointer<CreateBoxCubit> holder(cubit);
    const QPointer<BoxConfigurationCubit> configurationHolder(configuration);
    options.optionGroup.options[0].builder = [holder, configurationHolder](QWidget* parent) -> QWidget* {
        if (!configurationHolder) {
            return nullptr;
        }
        // The false selects the create mode, in which the section passes its states on to the
        // callback.
        return new BoxConfigurationSection(
            configurationHolder, false,
            [holder](const BoxConfigurationState& state) {
                if (holder) {
                    holder->onBoxConfigStateChanged(state);
                }
            },
            parent);
    };
    options.optionGroup.options[1].builder = [self, holder, networkHolder](QWidget* parent) -> QWidget* {
        if (!networkHolder) {
            return nullptr;
        }
        // Mirrored once the step has been shown, so its loading lists cover step 1 only then.
        return new BoxNetworkLanguageSection(
            networkHolder,
            [self, holder](const NetworkLanguageSettingsState& state) {
                // States that arrive before the step is shown are dropped here; showNetworkStep
                // makes up for them by copying the holder's current state.
                if (self && self->m_networkShown && holder) {
                    holder->onNetworkStateChanged(state);
                }
            },
            parent);
    };
    m_stepper = new MovraStepperDialog(std::move(options), m_body);
    bareColumn(m_body)->addWidget(m_stepper);
    // The index counts from 0, so 1 is the network step.
    connect(m_stepper, &MovraStepperDialog::currentIndexChanged, this, [this](int index) {
        if (index == 1) {
            showNetworkStep();
        }
    });

    listenTo<CreateBoxState>(*cubit, this, [this](const CreateBoxState& previous, const CreateBoxState& current) {
        onState(previous, current);
    });
    // Brings the marks and the overlay in line with the state the cubit already has. Passing the
    // same state twice cannot close the route, since that needs isComplete to differ between the
    // two.
    onState(cubit->state(), cubit->state());
}

QList<MovraStepperDialogOption> CreateBoxView::stepOptions() const
{
    const L10nInternal& l10n = L10n::current();
    // Without a cubit a default state stands in, giving an empty name and serial number and no
    // completed step.
    const CreateBoxState state = m_cubit ? m_cubit->state() : CreateBoxState{};
    QList<MovraStepperDialogOption> steps(2);

    MovraStepperDialogOption& configuration = steps[0];
    configuration.title = l10n.tavrin_box_dialog_configuration_title();
    const QString name = state.boxConfigurationState ? state.boxConfigurationState->name : QString();
    const QString serial = state.boxConfigurationState ? state.boxConfigurationState->serialNumber.value() : QString();
    // Name and serial number are captured by value, so a summary shows the state these options
    // were made from; onState supplies new options after a change.
    configuration.summaryBuilder = [name, serial](QWidget* parent) -> QWidget* {
        return new BoxDetails(BoxMode::online, name, serial, parent);
    };
    configuration.validate = validatorOf(m_configuration);
    // The callback is empty because this step has nothing of its own to run; the network step's
    // primary action calls complete().
    configuration.primaryAction =
        MovraBottomButtonBarAction(l10n.tavrin_box_dialog_configuration_footer(), ActionCallback());
    configuration.isCompleted = state.boxConfigurationState && state.boxConfigurationState->isComplete;

    MovraStepperDialogOption& network = steps[1];
    network.title = l10n.tavrin_box_dialog_network_language_title();
    network.validate = validatorOf(m_network);
    // The method is const, but the action calls the non-const complete(), hence the cast.
    const QPointer<CreateBoxView> self(const_cast<CreateBoxView*>(this));
    network.primaryAction = MovraBottomButtonBarAction(l10n.common_save(), ActionCallback([self] {
                                                           if (self) {
                                                               self->complete();
                                                           }
                                                       }));
    network.secondaryAction = MovraBottomButtonBarAction(l10n.branch_selection_back(), ActionCallback());
    network.isCompleted = state.networkLanguageSettingsState && state.networkLanguageSettingsState->isComplete;
    return steps;
}

void CreateBoxView::showNetworkStep()
{
    // Going back and forth between the steps copies the state once; later changes arrive through
    // the section's callback.
    if (m_networkShown) {
        return;
    }
    // The flag opens the filter in the section's callback, and the copy below catches up on what
    // it held back. If the lists were loaded while step 1 was showing, for instance, the cubit
    // learns of it here.
    m_networkShown = true;
    if (m_cubit && m_network) {
        m_cubit->onNetworkStateChanged(m_network->state());
    }
}

void CreateBoxView::onState(const CreateBoxState& previous, const CreateBoxState& current)
{
    // Reacts to the change from false to true, so further states with isComplete still set do not
    // pop the route again. Outside a dialog route there is nothing to pop.
    if (current.isComplete && !previous.isComplete) {
        if (DialogRoute* route = DialogRoute::of(this)) {
            route->pop();
        }
    }
    if (m_stepper) {
        // Builders are used once; only the marks and the summary follow the state.
        QList<MovraStepperDialogOption> steps = stepOptions();
        m_stepper->setOptions(steps);
    }
    // Covers both the create call and a step that is loading. For busy values of true, true, false
    // the overlay is created, kept and then removed.
    const bool busy = current.isLoading || current.isStepLoading();
    if (busy && !m_overlay) {
        m_overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), m_body);
        m_overlay->setObjectName(QStringLiteral("createBoxLoadingOverlay"));
        m_overlay->show();
    } else if (!busy && m_overlay) {
        m_overlay->hide();
        // Hidden at once but deleted from the event loop, so events still pending for it do no
        // harm. Clearing the pointer lets the next busy state create a new overlay, and
        // isOverlayShown() depends on it.
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void CreateBoxView::complete()
{
    const CreateBoxState state = m_cubit ? m_cubit->state() : CreateBoxState{};
    // If the network step has not been mirrored, the confirmation gets a default state; createBox
    // would then refuse with a failure.
    const NetworkLanguageSettingsState network =
        state.networkLanguageSettingsState.value_or(NetworkLanguageSettingsState{});
    const QPointer<CreateBoxCubit> holder(m_cubit);
    confirmNetworkSettings(this, network, [holder] {
        // One create call at a time: a second confirmation while it runs sends nothing.
        if (holder && !holder->isClosed() && !holder->state().isLoading) {
            // The task is not awaited: it starts running at once, and its outcome arrives as a
            // state. createBox sets isLoading before it first suspends, so the check above already
            // holds for the next confirmation.
            holder->createBox();
        }
    });
}

// --- the page ---------------------------------------------------------------------------------

const FormKey& CreateBoxPage::configFormKey()
{
    // Created on the first call and kept until the program ends, so the returned reference stays
    // valid after a page is destroyed.
    static const FormKey key;
    return key;
}

const FormKey& CreateBoxPage::networkFormKey()
{
    static const FormKey key;
    return key;
}

CreateBoxPage::CreateBoxPage(TenantId tenantId, BoxDialogDependencies dependencies, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("createBoxPage"));
    // build() passes empty dependencies, so for a routed dialog the repositories come from this
    // lookup through the parent.
    const BoxDialogDependencies repositories = dependencies.completedFrom(parent);
    m_cubit = new CreateBoxCubit(repositories.boxes, std::move(tenantId), this);
    m_configuration = new BoxConfigurationCubit(repositories.boxes, configFormKey(), std::nullopt, this);
    m_network = new NetworkLanguageSettingsCubit(repositories.boxLanguages, repositories.boxTimezones,
                                                 repositories.countries, networkFormKey(), {}, this);
    ProviderScope* scope = ProviderScope::of(this);
    // Registered before the view is created, so the holders can already be found while its widgets
    // are being built.
    scope->provide<CreateBoxCubit>(m_cubit);
    scope->provide<BoxConfigurationCubit>(m_configuration);
    scope->provide<NetworkLanguageSettingsCubit>(m_network);
    // The lists are loaded only when all three repositories are there. Loading starts ahead of the
    // view and of step 2; states emitted in between are not lost, as the holder keeps the latest
    // one.
    if (repositories.boxLanguages && repositories.boxTimezones && repositories.countries) {
        m_network->start(m_network->initialize());
    }
    m_view = new CreateBoxView(m_cubit, m_configuration, m_network, this);
    bareColumn(this)->addWidget(m_view);
}

CreateBoxPage::~CreateBoxPage()
{
    // The holders are children of the page and are deleted after this body has run, so they still
    // exist here. Once closed, they make the validators answer false and keep a late confirmation
    // from starting a create call.
    m_cubit->close();
    m_configuration->close();
    m_network->close();
}

QCoro::Task<> CreateBoxDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    // The awaited result is dropped; callers learn just that the dialog has closed.
    co_await std::move(pushed);
}

QWidget* CreateBoxDialog::build(QWidget* parent, TenantId tenantId)
{
    return new CreateBoxPage(std::move(tenantId), {}, parent);
}

} // namespace movra
