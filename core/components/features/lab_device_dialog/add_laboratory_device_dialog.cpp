/*
 * Shows one lab device for adding or editing and swaps its content between a loading overlay and
 * an anchor dialog as the cubit's state changes. The page creates the cubit, provides it, builds
 * the view on it and then starts loading, so the view is subscribed before the first results
 * arrive. User input goes from the forms and buttons to the cubit; new states come back through
 * onState, which closes the view, reports a deletion, rebuilds the content or passes the state to
 * the two forms. Callbacks that can outlive the view or the cubit hold them through QPointer.
 */
#include "core/components/features/lab_device_dialog/add_laboratory_device_dialog.h"

#include "core/bloc/bloc_failure_listener.h"
#include "core/bloc/provider_scope.h"
#include "core/bloc/state_binding.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/components/features/lab_device_dialog/add_laboratory_device_forms.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/layout/bare_column.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/repositories/lab_device/domain/lab_device_repository.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kEditIcon = 0xE06E;
constexpr IconGlyph kAddIcon = 0xE03D;

} // namespace

// --- view ---------------------------------------------------------------------------------------

AddLaboratoryDeviceView::AddLaboratoryDeviceView(AddLaboratoryDeviceCubit& cubit, bool isUpdatePossible,
                                                 StateHolder<ChangeStreamState>* changeStream, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_isUpdatePossible(isUpdatePossible)
{
    setObjectName(QStringLiteral("addLaboratoryDeviceView"));
    QVBoxLayout* layout = bareColumn(this);
    // The overlay and the dialog take turns inside this inner widget, so the failure listener
    // wrapped around it stays in place through each swap.
    m_content = new QWidget;
    bareColumn(m_content);
    layout->addWidget(new BlocFailureListener<AddLaboratoryDeviceCubit>(m_content, this));

    // Without a device id, as when adding, there is no stored device whose changes could matter,
    // so the stream is not followed.
    if (changeStream && cubit.labDeviceId()) {
        const LabDeviceId id = *cubit.labDeviceId();
        QPointer<AddLaboratoryDeviceCubit> holder(&cubit);
        followChangeEvents(changeStream, this, ChangeEventFilter::forId(id), [holder](const ChangeEvent& event) {
            if (holder) {
                holder->refresh(event);
            }
        });
        followReconnections(changeStream, this, [holder] {
            if (holder) {
                holder->confirmStillStored();
            }
        });
    }

    if (cubit.state().isLoading) {
        showLoading();
    } else {
        showDialog(cubit.state());
    }
    cubit.subscribe(this, [this](const AddLaboratoryDeviceState& previous, const AddLaboratoryDeviceState& current) {
        onState(previous, current);
    });
}

MovraAnchorDialog* AddLaboratoryDeviceView::dialog() const
{
    return m_dialog;
}

void AddLaboratoryDeviceView::onState(const AddLaboratoryDeviceState& previous, const AddLaboratoryDeviceState& current)
{
    if (current.isCompleted && !current.isDeleted) {
        close();
        return;
    }
    // Comparing with the previous state keeps later states, which still carry the flag, from
    // opening the box again. There is no return, so the same state also reaches the content below.
    if (current.isDeleted && !previous.isDeleted) {
        // Shown once; the dialog stays usable.
        const L10nInternal& texts = L10n::current();
        showMessageBox(this, popAction(texts.recovery_mode_script_page_close_button()),
                       texts.box_edit_lab_device_deleted_dialog_description(),
                       texts.box_edit_lab_device_deleted_dialog_title());
    }
    if (current.isLoading) {
        if (!previous.isLoading || !m_current) {
            showLoading();
        }
        return;
    }
    // Title, icon and buttons are fixed when the dialog is built, so the end of loading builds a
    // new one; further states just update the two forms.
    if (previous.isLoading || !m_dialog) {
        showDialog(current);
        return;
    }
    if (m_configuration) {
        m_configuration->update(current);
    }
    if (m_settings) {
        m_settings->update(current);
    }
}

void AddLaboratoryDeviceView::showLoading()
{
    if (m_current) {
        // Deletion waits for the event loop, as the state change may have been set off by a widget
        // inside the old content; hiding it at once keeps old and new from showing together.
        m_current->hide();
        m_current->deleteLater();
    }
    auto* overlay = new MovraProgressIndicatorOverlay(L10n::current().common_loading_label(), m_content);
    overlay->setObjectName(QStringLiteral("labDeviceLoading"));
    m_content->layout()->addWidget(overlay);
    m_current = overlay;
    // The old dialog lives until its deferred deletion, so the QPointer would not be null yet.
    // Clearing it makes save refuse while loading and makes onState build a new dialog afterwards.
    m_dialog = nullptr;
}

void AddLaboratoryDeviceView::showDialog(const AddLaboratoryDeviceState& state)
{
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    const L10nInternal& texts = L10n::current();
    // The loaded device decides the mode, not the id the page was opened with; save applies the
    // same test.
    const bool editing = state.editLabDevice.has_value();
    QPointer<AddLaboratoryDeviceView> self(this);
    QPointer<AddLaboratoryDeviceCubit> holder(&m_cubit);

    MovraAnchorDialogOptions options;
    options.title = editing ? texts.box_edit_labor_device_dialog_anchor_label()
                            : texts.box_add_labor_device_dialog_anchor_label();
    options.icon = editing ? kEditIcon : kAddIcon;
    if (editing) {
        options.primaryAction =
            MovraBottomButtonBarAction(texts.internal_lab_profile_edit_view_primary_action_edit(), [self] {
                if (self) {
                    self->save(false);
                }
            });
        options.secondaryAction = MovraBottomButtonBarAction(texts.lab_device_delete_dialog_confirm_button(), [self] {
            if (self) {
                self->confirmDelete();
            }
        });
    } else {
        options.primaryAction =
            MovraBottomButtonBarAction(texts.box_add_labor_device_dialog_anchor_primary_action(), [self] {
                if (self) {
                    self->save(false);
                }
            });
        options.secondaryAction =
            MovraBottomButtonBarAction(texts.box_add_labor_device_dialog_anchor_secondary_action(), [self] {
                if (self) {
                    self->save(true);
                }
            });
    }
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    const bool isUpdatePossible = m_isUpdatePossible;
    MovraDialogOptionGroup<MovraDialogOption> group;
    // The dialog gets functions that build its sections, and each form registers itself with the
    // view so that onState can update it. A form reads the cubit's state when it is built, so it
    // needs no updates before that.
    group.options.append(
        MovraDialogOption{texts.box_add_labor_device_dialog_anchor_section_device_configuration_title(),
                          [self, holder, isUpdatePossible](QWidget* parent) -> QWidget* {
                              auto* form = new AddLaboratoryDeviceConfigurationForm(*holder, isUpdatePossible, parent);
                              if (self) {
                                  self->m_configuration = form;
                              }
                              return form;
                          },
                          {}});
    group.options.append(MovraDialogOption{texts.box_add_labor_device_dialog_anchor_section_device_settings_title(),
                                           [self, holder](QWidget* parent) -> QWidget* {
                                               auto* form = new AddLaboratoryDeviceSettingsForm(*holder, parent);
                                               if (self) {
                                                   self->m_settings = form;
                                               }
                                               return form;
                                           },
                                           {}});
    options.groups.append(group);

    auto* dialog = new MovraAnchorDialog(std::move(options), m_content);
    dialog->setObjectName(QStringLiteral("addLaboratoryDeviceDialog"));
    m_content->layout()->addWidget(dialog);
    m_current = dialog;
    m_dialog = dialog;
}

void AddLaboratoryDeviceView::save(bool reset)
{
    // Both sections are checked, so every field shows its message.
    if (!m_dialog || !validateForm(m_dialog)) {
        return;
    }
    const bool isNew = !m_cubit.state().editLabDevice.has_value();
    // The task is not awaited here; the result comes back as a state, and a completed one makes
    // onState close the view.
    m_cubit.save(isNew, reset);
}

void AddLaboratoryDeviceView::confirmDelete()
{
    const std::optional<LabDevice>& device = m_cubit.state().editLabDevice;
    if (!device) {
        return;
    }
    // Copied, as the state the reference points into can be replaced while the question is open.
    const LabDeviceId id = device->id;
    const L10nInternal& texts = L10n::current();
    DialogRoute* route = showMessageBox(this, popAction(texts.lab_device_delete_dialog_confirm_button(), true),
                                        texts.lab_device_delete_dialog_body(), texts.lab_device_delete_dialog_title(),
                                        popAction(texts.lab_device_delete_dialog_abort_button(), false));
    if (!route) {
        return;
    }
    QPointer<AddLaboratoryDeviceView> self(this);
    // The confirming button answers true. Anything else, including an empty answer, converts to
    // false and leaves the device alone.
    connect(route, &DialogRoute::finished, this, [self, id](const QVariant& answer) {
        if (!self || !answer.toBool()) {
            return;
        }
        // The view can disappear while the deletion runs, so it is checked again. A failed
        // deletion leaves the dialog open.
        self->m_cubit.deleteLabDevice(id).then([self](bool deleted) {
            if (self && deleted) {
                self->close();
            }
        });
    });
}

// Pops the route around this view; a view embedded without a route stays as it is.
void AddLaboratoryDeviceView::close()
{
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
    }
}

// --- page and route -----------------------------------------------------------------------------

AddLaboratoryDevicePage::AddLaboratoryDevicePage(Arguments arguments, std::shared_ptr<LabDeviceRepository> repository,
                                                 StateHolder<ChangeStreamState>* changeStream, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("addLaboratoryDevicePage"));
    // An argument passed in wins over the one provided above the parent. With neither a stream nor
    // a parent, changeStream stays null and the view follows no events.
    if (!repository && parent) {
        repository = borrowProvided<LabDeviceRepository>(parent);
    }
    if (!changeStream && parent) {
        changeStream = findProvided<ChangeStreamBloc>(parent);
    }
    m_cubit =
        new AddLaboratoryDeviceCubit(std::move(repository), arguments.boxSerialNumber, arguments.labDeviceId, this);
    ProviderScope::of(this)->provide<AddLaboratoryDeviceCubit>(m_cubit);
    QVBoxLayout* layout = bareColumn(this);
    m_view = new AddLaboratoryDeviceView(*m_cubit, arguments.isUpdatePossible, changeStream, this);
    layout->addWidget(m_view);
    // Comes last: a QCoro task starts running as soon as it is called, so the view must already be
    // subscribed to see the states it emits.
    m_cubit->start(m_cubit->initialize());
}

QCoro::Task<> AddLaboratoryDeviceDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    co_await std::move(pushed);
}

QWidget* AddLaboratoryDeviceDialog::build(QWidget* parent, AddLaboratoryDevicePage::Arguments arguments)
{
    // The null repository and stream make the page look both up above the parent, so a parent has
    // to be given.
    return new AddLaboratoryDevicePage(std::move(arguments), nullptr, nullptr, parent);
}

} // namespace movra
