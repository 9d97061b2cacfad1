/*
 * Shows the invitation form for the cubit's state and passes edits back to it. The page fills in a
 * missing repository or language from the providers above its parent, creates the cubit and the
 * view, starts listening and only then calls init(). The view's rebuild() keeps one widget in
 * m_current: error box, progress overlay or dialog. Row callbacks call the cubit by index, and the
 * resulting state comes back through syncRows(), which updates the existing rows or has the list
 * rebuilt when their number changed. submit() validates and starts the batch, whose outcome
 * arrives as a state.
 */
#include "core/components/features/invite_team_members/invite_team_member_dialog.h"

#include "core/bloc/error_message_box_presenter.h"
#include "core/bloc/provider_scope.h"
#include "core/components/settings/settings_cubit.h"
#include "core/bloc/state_binding.h"
#include "core/components/features/invite_team_members/invite_team_member_cubit.h"
#include "core/components/forms/personal_data/personal_data_form.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/movra_anchor_dialog.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "core/design/value_elements/value_elements.h"
#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// A person with a plus: someone new joins the practice.
constexpr IconGlyph kInviteGlyph = 57418;

QString failureText(const FailurePtr& failure)
{
    // The error code is the key of the text. A null failure uses the default code, and a code
    // without a text falls back to the default text.
    const QString key = failure ? failure->errorCode() : Failure::defaultErrorCode();
    const QString text = L10n::message(key);
    return text.isEmpty() ? L10n::message(Failure::defaultErrorCode()) : text;
}

} // namespace

InviteTeamMemberView::InviteTeamMemberView(InviteTeamMemberCubit& cubit, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("inviteTeamMemberView"));
    // Has to exist before buildFrom() is set up, since rebuild() adds its widgets to this layout.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A running batch (loading) leaves the dialog as it is.
    buildFrom<InviteTeamMemberState>(
        m_cubit, this, [this](const InviteTeamMemberState&) { rebuild(); },
        [](const InviteTeamMemberState&, const InviteTeamMemberState& current) { return !current.isLoading; });
}

MovraInputHighlightList* InviteTeamMemberView::list() const
{
    return m_list.data();
}

QList<TeamMembersSectionMember*> InviteTeamMemberView::rows() const
{
    // Null entries, left by padding in buildRow() or by destroyed widgets, are skipped, so a
    // position in the result need not be the row index.
    QList<TeamMembersSectionMember*> rows;
    for (const auto& row : m_rows) {
        if (row) {
            rows.append(row);
        }
    }
    return rows;
}

void InviteTeamMemberView::rebuild()
{
    const InviteTeamMemberState& state = m_cubit.state();
    // A failure is checked before loading and wins over it. An error box already on screen stays
    // as it is, even if another failure follows.
    if (state.failure) {
        if (m_current && m_current->objectName() == QStringLiteral("inviteTeamMemberError")) {
            return;
        }
        const auto& texts = L10n::current();
        // The button can be pressed after the view is gone, so the callback holds a guarded
        // pointer instead of `this`.
        QPointer<InviteTeamMemberView> self(this);
        auto* box =
            new MovraMessageBox(texts.common_error(), failureText(state.failure), MessageBoxStyle::error,
                                MovraBottomButtonBarAction(texts.recovery_mode_script_page_close_button(), [self] {
                                    if (self && self->m_close) {
                                        self->m_close();
                                    }
                                }));
        box->setObjectName(QStringLiteral("inviteTeamMemberError"));
        if (m_current) {
            // deleteLater() acts only when control returns to the event loop; hiding first keeps
            // the old widget from showing beside the new one until then.
            m_current->hide();
            m_current->deleteLater();
        }
        m_current = box;
        // The old list lives until its deferred deletion, so the pointer is cleared by hand and
        // list() gives null at once.
        m_list = nullptr;
        m_layout->addWidget(box);
        return;
    }
    if (state.isLoading) {
        // The overlay appears only when nothing is shown yet; otherwise the current widget, with
        // what was typed into it, stays.
        if (!m_current) {
            auto* overlay = new QWidget;
            overlay->setObjectName(QStringLiteral("inviteTeamMemberLoading"));
            auto* layout = new QVBoxLayout(overlay);
            layout->addWidget(new MovraProgressIndicator(true, std::nullopt, L10n::current().common_loading_label()), 0,
                              Qt::AlignCenter);
            m_current = overlay;
            m_layout->addWidget(overlay);
        }
        return;
    }
    // The object name tells which kind of widget is current. An overlay or an error box is
    // replaced by the dialog, while an existing dialog is kept and only its rows are brought up to
    // date.
    if (!m_current || m_current->objectName() != QStringLiteral("inviteTeamMemberDialog")) {
        showDialog();
    }
    syncRows();
}

void InviteTeamMemberView::showDialog()
{
    const auto& texts = L10n::current();
    QPointer<InviteTeamMemberView> self(this);
    QPointer<InviteTeamMemberCubit> holder(&m_cubit);

    MovraDialogOption option;
    option.title = texts.invite_team_member_section_title();
    // The dialog runs this builder, not showDialog() itself, so both pointers are checked again
    // when it is called.
    option.builder = [self, holder](QWidget* parent) -> QWidget* {
        if (!self || !holder) {
            return new QWidget(parent);
        }
        auto* list = new MovraInputHighlightList(
            int(holder->state().teamMembers.size()),
            [self](QWidget* rowParent, int index) -> QWidget* {
                return self ? self->buildRow(rowParent, index) : new QWidget(rowParent);
            },
            L10n::current().external_pms_add_veterinarian_button(),
            [holder] {
                if (holder) {
                    holder->addTeamMember();
                }
            },
            false, parent);
        list->setObjectName(QStringLiteral("inviteTeamMemberList"));
        // Known only once the builder has run; until then syncRows() finds no list and returns.
        // Attaching the same list to the form key is what lets submit() validate its rows.
        self->m_list = list;
        self->m_formKey.attach(list);
        return list;
    };

    MovraAnchorDialogOptions options;
    options.title = texts.invite_team_member_view_title();
    options.icon = kInviteGlyph;
    options.groups = {MovraDialogOptionGroup<MovraDialogOption>{std::nullopt, {option}}};
    options.hasDataChanged = [holder] { return holder && holder->hasDataChanged(); };
    options.primaryAction = MovraBottomButtonBarAction(texts.invite_team_member_button_send_invitation(), [self] {
        if (self) {
            self->submit();
        }
    });
    options.showCloseButton = true;

    // Cleared before the dialog is made: if its construction already builds rows, buildRow() fills
    // m_rows, and clearing later would lose them.
    m_rows.clear();
    auto* dialog = new MovraAnchorDialog(std::move(options));
    dialog->setObjectName(QStringLiteral("inviteTeamMemberDialog"));
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    m_current = dialog;
    m_layout->addWidget(dialog);
}

QWidget* InviteTeamMemberView::buildRow(QWidget* parent, int index)
{
    // The index is checked against the current state, because the list may ask for a row the state
    // no longer has; it then gets a blank widget.
    const QList<InviteDataTenant>& members = m_cubit.state().teamMembers;
    if (index < 0 || index >= members.size()) {
        return new QWidget(parent);
    }
    QPointer<InviteTeamMemberCubit> holder(&m_cubit);
    TeamMembersSectionMember::Callbacks callbacks;
    // The callbacks keep the index they were built with, and the cubit applies it to the row at
    // that position when called. Rows therefore have to be rebuilt when deleting shifts the
    // positions.
    callbacks.onSalutationChanged = [holder, index](Salutation value) {
        if (holder) {
            holder->updateSalutation(index, value);
        }
    };
    callbacks.onRoleChanged = [holder, index](MovraTenantUserType value) {
        if (holder) {
            holder->updateRole(index, value);
        }
    };
    callbacks.onTitleChanged = [holder, index](const QString& value) {
        if (holder) {
            holder->updateTitle(index, value);
        }
    };
    callbacks.onFirstNameChanged = [holder, index](const QString& value) {
        if (holder) {
            holder->updateFirstName(index, value);
        }
    };
    callbacks.onLastNameChanged = [holder, index](const QString& value) {
        if (holder) {
            holder->updateLastName(index, value);
        }
    };
    callbacks.onEMailChanged = [holder, index](const QString& value) {
        if (holder) {
            holder->updateMail(index, value);
        }
    };
    auto* member = new TeamMembersSectionMember(members[index], std::move(callbacks));
    member->setObjectName(QStringLiteral("inviteTeamMemberRow"));
    const auto& texts = L10n::current();
    MovraTextDef title;
    // Indexes start at 0, the shown counter at 1.
    title.text = texts.movra_onboarding_team_members_counter(index + 1);
    auto* item = new MovraInputHighlightListItem(
        title,
        [holder, index] {
            if (holder) {
                holder->deleteTeamMember(index);
            }
        },
        texts.tooltip_delete_team_member(), member, parent);
    if (item->deleteButton()) {
        item->deleteButton()->setObjectName(QStringLiteral("inviteTeamMemberDelete"));
        // The last remaining row cannot be deleted from the form; the cubit itself sets no such
        // limit.
        item->deleteButton()->setEnabled(members.size() > 1);
    }
    // Pads with null so that rows may be built in any order: index 2 on an empty list gives null,
    // null, member.
    while (m_rows.size() <= index) {
        m_rows.append(nullptr);
    }
    m_rows[index] = member;
    return item;
}

void InviteTeamMemberView::syncRows()
{
    if (!m_list) {
        return;
    }
    const QList<InviteDataTenant>& members = m_cubit.state().teamMembers;
    if (m_list->itemCount() != members.size()) {
        // The old pointers go first, as the list calls buildRow() for its new rows and that stores
        // them in m_rows. Those rows already start from the current state, so no update follows.
        m_rows.clear();
        m_list->setItemCount(int(members.size()));
        return;
    }
    // m_rows can be shorter than the state while rows are still unbuilt, so both sizes limit the
    // loop.
    for (int i = 0; i < members.size() && i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            m_rows[i]->setInvitation(members[i]);
        }
    }
}

void InviteTeamMemberView::submit()
{
    if (m_formKey.validate()) {
        // The task is not awaited: success and failure are seen through the state. A second press
        // during a batch is stopped by the cubit.
        m_cubit.inviteTeamMember();
    }
}

InviteTeamMemberPage::InviteTeamMemberPage(TenantId tenantId, std::shared_ptr<MovraUserRepository> users,
                                           std::optional<SystemLanguageReference> language, QWidget* parent,
                                           std::function<void()> onClosed)
    : QWidget(parent)
    , m_onClosed(std::move(onClosed))
{
    setObjectName(QStringLiteral("inviteTeamMemberPage"));
    if (!users) {
        users = borrowProvided<MovraUserRepository>(parent);
    }
    if (!language) {
        const SettingsCubit* settings = findProvided<SettingsCubit>(parent);
        // Without a settings cubit above the parent, the language is English, so `*language` below
        // is valid on either path.
        language = settings ? settings->state().appSystemLanguage.reference : SettingsState::english().reference;
    }
    // Created before the view, which keeps a reference to it, and owned by the page as its QObject
    // parent.
    m_cubit = new InviteTeamMemberCubit(std::move(users), std::move(tenantId), *language, this);
    ProviderScope::of(this)->provide<InviteTeamMemberCubit>(m_cubit);

    QPointer<InviteTeamMemberPage> self(this);
    m_view = new InviteTeamMemberView(*m_cubit, [self] {
        if (self) {
            self->closeDialog();
        }
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    listenTo<InviteTeamMemberState>(
        *m_cubit, this,
        [self](const InviteTeamMemberState&, const InviteTeamMemberState& current) {
            if (!self) {
                return;
            }
            if (current.failure) {
                if (auto* errors = findProvided<ErrorMessageBoxPresenter>(self)) {
                    errors->showMovraErrorMessageBox(self, current.failure);
                }
                return;
            }
            self->closeDialog();
        },
        [](const InviteTeamMemberState& previous, const InviteTeamMemberState& current) {
            // Passes only transitions: a failure that differs from the previous one, or isSaved
            // going from false to true without a failure. A later state that still carries the
            // same failure does not open a second box.
            return (current.failure && !sameFailure(previous.failure, current.failure)) ||
                   (current.isSaved && !previous.isSaved && !current.failure);
        });
    // Comes last, so that the view and the listener are in place for the first state that is not
    // loading.
    m_cubit->init();
}

InviteTeamMemberPage::~InviteTeamMemberPage()
{
    // Closed while the page is still whole; the cubit object itself is deleted later with the
    // page's children.
    m_cubit->close();
}

void InviteTeamMemberPage::closeDialog()
{
    // Inside a dialog route the route closes the page and m_onClosed is not called.
    if (DialogRoute* route = DialogRoute::of(this)) {
        route->pop();
        return;
    }
    if (m_onClosed) {
        m_onClosed();
    }
}

QCoro::Task<> InviteTeamMemberDialog::push(routes::Pusher pusher, Arguments arguments)
{
    QCoro::Task<QVariant> pushed = routes::push(std::move(pusher), std::move(arguments));
    co_await std::move(pushed);
}

QWidget* InviteTeamMemberDialog::build(QWidget* parent, TenantId tenantId)
{
    // Null and nullopt make the page look up repository and language from `parent`, which must
    // therefore sit below their providers.
    return new InviteTeamMemberPage(std::move(tenantId), nullptr, std::nullopt, parent);
}

} // namespace movra
