/*
 * Shows the team as a scrollable grid of cards and keeps it up to date. Both widgets work the same
 * way: the cubit's state is mapped to a kind, rebuild() makes a new content widget for that kind
 * and swaps it in, and the subscription decides which states are worth a rebuild. Change events
 * and reconnections make the cubits read again. The list supplies only ids, and each card loads
 * its own member through its own cubit.
 */
#include "core/components/features/tenant_settings/team_member_view.h"

#include "core/components/features/edit_user/edit_user_dialog.h"
#include "core/design/alerts/movra_snackbar.h"

#include "core/components/display_texts/display_texts.h"
#include "core/components/change_stream/change_stream_follower.h"
#include "core/design/alerts/movra_alert.h"
#include "core/design/avatars/movra_avatar_bar.h"
#include "core/design/grid/grid.h"
#include "core/design/layout/layout_utilities.h"
#include "core/design/progress/movra_progress_indicator.h"
#include "kivo_localization/l10n.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace movra {

namespace {

constexpr IconGlyph kEditIcon = 57362;
constexpr IconGlyph kEmailIcon = 57360;
constexpr IconGlyph kErrorIcon = 57504;


QString messageOr(const QString& key, const QString& fallbackKey)
{
    // Falls back when the key has no text. The result can still be empty if the fallback has none
    // either.
    const QString text = L10n::message(key);
    return text.isEmpty() ? L10n::message(fallbackKey) : text;
}

} // namespace

TenantTeamMemberItem::TenantTeamMemberItem(UserId userId, const TenantSettingsServices& services,
                                           std::function<void()> reloadList, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_reloadList(std::move(reloadList))
    , m_cubit(new TenantTeamMemberItemCubit(services.users, this))
{
    setObjectName(QStringLiteral("teamMember_") + userId.value());
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    // Puts the initial loading state on display before any answer has come. m_body must be set by
    // now, because rebuild() reaches the content's parent through it.
    rebuild(m_cubit->state());
    m_cubit->subscribe(this, [this](const TenantTeamMemberItemState&, const TenantTeamMemberItemState& current) {
        // A read again keeps the member's card in place until its answer comes.
        if (m_shownKind == TeamMemberCardKind::member && teamMemberCardKind(current) == TeamMemberCardKind::loading) {
            return;
        }
        rebuild(current);
    });
    // The QPointer turns null when the cubit is destroyed, so a callback that comes late does
    // nothing.
    const QPointer<TenantTeamMemberItemCubit> cubit(m_cubit);
    followChangeEvents(services.changeStream, this, [cubit](const ChangeEvent& event) {
        // Until the member is loaded there is no id to compare with, and events pass the card by.
        if (cubit && cubit->state().teamMember &&
            ChangeEventFilter::forId(cubit->state().teamMember->userId()).matches(event)) {
            cubit->refresh(event);
        }
    });
    followReconnections(services.changeStream, this, [cubit] {
        // Changes made during a break in the connection may have gone unseen, so the member is
        // read again. A deleted card has nothing left to read.
        if (cubit && cubit->state().teamMember && !cubit->state().isDeleted) {
            cubit->init(cubit->state().teamMember->userId());
        }
    });
    // Comes last for two reasons: the subscription above must be in place before the load emits
    // its states, and userId is moved away here, after the object name has used it.
    m_cubit->init(std::move(userId));
}

void TenantTeamMemberItem::rebuild(const TenantTeamMemberItemState& state)
{
    // Remembered for the subscription, which needs to know what is on display when the next state
    // arrives.
    m_shownKind = teamMemberCardKind(state);
    const L10nInternal& texts = L10n::current();
    QWidget* next = nullptr;
    switch (teamMemberCardKind(state)) {
    case TeamMemberCardKind::hidden: next = new QWidget; break;
    case TeamMemberCardKind::loading: next = new MovraProgressIndicator(false); break;
    case TeamMemberCardKind::member: {
        // Neither pointer needs a check: teamMemberCardKind() answers member only when both the
        // member and the signed-in user are set.
        const MovraUserTenant& member = *state.teamMember;
        const TeamMemberCardActions actions = teamMemberCardActions(member, *state.currentUser);
        auto* avatar = MovraCircularAvatar::initials(member.humanUserData().firstName, member.humanUserData().lastName,
                                                     AvatarSize::large,
                                                     invitationAvatarStyle(invitationState(member.tenantUserData())));
        auto* title = new MovraAvatarTitle(avatar, displayName(member), displayType(member), std::nullopt, true);
        std::optional<MovraButtonActionIcon> edit;
        if (actions.canEdit) {
            // The callback gets its own copies of the pusher and the id, so it depends neither on
            // this card nor on the state, which is only a reference here.
            const routes::Pusher pusher = m_services.pushRoute;
            const UserId id = member.userId();
            edit = MovraButtonActionIcon(
                kEditIcon, [pusher, id] { EditUserDialog::push(pusher, {id}); }, texts.tooltip_edit_team_member());
        }
        std::optional<MovraButtonAction> remind;
        if (actions.canRemind) {
            // Two separate guards: the cubit is checked when the button is pressed, the card when
            // the answer arrives, as it may be closed while the request is running.
            QPointer<TenantTeamMemberItemCubit> cubit(m_cubit);
            QPointer<QWidget> view(this);
            remind = MovraButtonAction(texts.tenant_team_member_item_resend_invitation(), [cubit, view] {
                if (cubit) {
                    cubit->resendInvitation().then([view](bool sent) {
                        // Only success is announced here. A failure arrives through the cubit's
                        // state, which rebuilds the card with the alert below.
                        if (sent && view) {
                            MovraSnackbar::show(view, L10n::current().common_confirmation_invitation_reminder_sent());
                        }
                    });
                }
            });
        }
        auto* email =
            new MovraInfoBar(MovraCircularAvatar::icon(kEmailIcon), texts.tenant_sidebar_item_email(), member.email());
        email->setObjectName(QStringLiteral("teamMemberEmail"));
        // Kept for minimumSizeHint(), which measures the address. The QPointer turns null when the
        // bar is deleted along with its card.
        m_email = email;
        QList<QWidget*> children{email};
        if (state.failure) {
            // The member card is chosen before a failure, so a failed reminder would otherwise go
            // unnoticed: it is shown on the card.
            MovraAlertOptions failed;
            failed.text = messageOr(state.failure->errorCode(), Failure::defaultErrorCode());
            failed.style = AlertStyle::error;
            auto* alert = new MovraAlert(failed);
            alert->setObjectName(QStringLiteral("teamMemberFailure"));
            children.append(alert);
        }
        next = new MovraInfoCard(title, edit, remind, children, MovraInfoCardStyle::large);
        break;
    }
    case TeamMemberCardKind::error: {
        MovraCircularAvatarOptions options;
        options.size = AvatarSize::large;
        auto* avatar = MovraCircularAvatar::icon(kErrorIcon, options);
        // The failure can be used without a check, since the error kind is chosen only when one is
        // set.
        const QString heading = messageOr(state.failure->titleCode(), Failure::defaultTitleCode());
        // The general error text stands in when neither the failure's own title nor the default
        // one has a text.
        auto* title = new MovraAvatarTitle(avatar, heading.isEmpty() ? texts.common_error() : heading,
                                           texts.team_member_system_error_subtitle(),
                                           texts.team_member_system_error_subsubtitle(), true);
        auto* space = new QWidget;
        space->setFixedHeight(32);
        const auto reload = m_reloadList;
        next = new MovraInfoCard(title, std::nullopt,
                                 MovraButtonAction(texts.device_manager_retry_loading_devices(),
                                                   [reload] {
                                                       if (reload) {
                                                           reload();
                                                       }
                                                   }),
                                 {space}, MovraInfoCardStyle::error);
        next->setObjectName(QStringLiteral("teamMemberErrorCard"));
        break;
    }
    }
    // The new content is complete before it takes the place of the old one.
    replaceContent(m_body->parentWidget(), m_content, next);
    // The minimum width depends on the address shown, so the surrounding layout has to be told to
    // ask for the size again.
    updateGeometry();
}

QSize TenantTeamMemberItem::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    // A bar that is gone or no longer inside this card is not counted; the layout's own minimum
    // then applies.
    if (m_email && isAncestorOf(m_email)) {
        // The card's inset on either side of the address, as laid out (16 and the outline before).
        const int inset = m_email->width() > 0 ? std::max(0, m_email->mapTo(this, QPoint()).x()) : 17;
        // The left inset is counted twice to cover both sides. With an address 200 wide and an
        // inset of 17 the card asks for 200 + 2 * 17 = 234, unless the layout's own minimum is
        // larger.
        least.setWidth(std::max(least.width(), m_email->sizeHint().width() + 2 * inset));
    }
    return least;
}

TenantTeamMember::TenantTeamMember(const TenantSettingsServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_cubit(new TenantTeamMemberCubit(services.users, this))
{
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 0);
    rebuild(m_cubit->state());
    m_cubit->subscribe(this, [this](const TenantTeamMemberState&, const TenantTeamMemberState& current) {
        const TenantTeamMemberViewKind kind = tenantTeamMemberViewKind(current);
        // The cards (and the scroll position) stay while the list is read again; the same members
        // keep them, and each card reads its member itself.
        if (kind == TenantTeamMemberViewKind::loading && m_shownKind == TenantTeamMemberViewKind::loaded) {
            return;
        }
        // A rebuild creates all cards anew, and each would load again. The ids are compared in
        // order, so a list with the same members in another order also counts as changed.
        if (kind != m_shownKind || current.teamMemberIds != m_shownIds) {
            rebuild(current);
        }
    });
    const QPointer<TenantTeamMemberCubit> cubit(m_cubit);
    followChangeEvents(services.changeStream, this, [cubit](const ChangeEvent& event) {
        // Only updates made by this client read the list again. The cards follow the events of
        // their own members themselves.
        if (cubit && reloadsTeamList(event)) {
            cubit->start(cubit->init());
        }
    });
    followReconnections(services.changeStream, this, [cubit] {
        if (cubit) {
            cubit->start(cubit->init());
        }
    });
    // Started after the subscription is in place, so that none of the load's states is missed.
    m_cubit->start(m_cubit->init());
}

void TenantTeamMember::rebuild(const TenantTeamMemberState& state)
{
    // These two describe what is on display, not the newest state. During a reload that leaves the
    // cards standing they keep their values, so the answer is compared with the visible cards.
    m_shownKind = tenantTeamMemberViewKind(state);
    m_shownIds = state.teamMemberIds;
    const L10nInternal& texts = L10n::current();
    QWidget* next = nullptr;
    switch (tenantTeamMemberViewKind(state)) {
    case TenantTeamMemberViewKind::loading: {
        next = new QWidget;
        auto* layout = new QVBoxLayout(next);
        layout->addWidget(new MovraProgressIndicator(true), 0, Qt::AlignCenter);
        break;
    }
    case TenantTeamMemberViewKind::error: {
        MovraAlertOptions options;
        // A failure is certain here: with loading ended, the kind is error only if one is set.
        options.text = messageOr(state.failure->errorCode(), Failure::defaultErrorCode());
        options.size = AlertSize::large;
        options.style = AlertStyle::error;
        next = new QWidget;
        auto* layout = new QVBoxLayout(next);
        layout->addWidget(new MovraAlert(options), 0, Qt::AlignTop | Qt::AlignHCenter);
        layout->addStretch(1);
        break;
    }
    case TenantTeamMemberViewKind::empty: {
        MovraAlertOptions options;
        options.text = texts.settings_tenant_no_team_members();
        next = new QWidget;
        auto* layout = new QVBoxLayout(next);
        layout->addWidget(new MovraAlert(options), 0, Qt::AlignTop | Qt::AlignLeft);
        layout->addStretch(1);
        break;
    }
    case TenantTeamMemberViewKind::loaded: {
        QList<GridItem*> cells;
        QPointer<TenantTeamMemberCubit> cubit(m_cubit);
        // Handed to each card as its reload callback. It captures a guarded pointer instead of
        // this widget, so a call after the cubit is gone has no effect.
        const auto reload = [cubit] {
            if (cubit) {
                cubit->start(cubit->init());
            }
        };
        for (const UserId& id : state.teamMemberIds) {
            // The numbers are shares of a line of 12: a card fills the whole line on small
            // displays, and 12 / 3 = 4 cards fit side by side on medium and large ones.
            cells.append(new GridItem(12, 3, 3, new TenantTeamMemberItem(id, m_services, reload)));
        }
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* wrap = new GridWrap(cells);
        wrap->setObjectName(QStringLiteral("teamMemberGrid"));
        wrap->setUniformCells(true);
        // The scroll area takes ownership of the widget it is given, so the grid goes away
        // together with it.
        scroll->setWidget(new GridContainer(wrap));
        next = scroll;
        break;
    }
    }
    // Set for each kind alike, so the content can be found under one name whatever it shows.
    next->setObjectName(QStringLiteral("teamMemberContent"));
    replaceContent(m_body->parentWidget(), m_content, next);
}

} // namespace movra
