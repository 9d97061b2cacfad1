#pragma once

#include "core/components/routes/route_arguments.h"
#include "core/components/form_sections/form_key.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace movra {

class DialogRoute;
class InviteTeamMemberCubit;
class MovraInputHighlightList;
class TeamMembersSectionMember;

// The invitation dialog bound to its state holder: one row per person, validated on "Invite to
// the team"; the loading state of a running batch leaves it as it is.
class InviteTeamMemberView : public QWidget
{
    Q_OBJECT
public:
    InviteTeamMemberView(InviteTeamMemberCubit& cubit, std::function<void()> close, QWidget* parent = nullptr);

    // What is shown: "inviteTeamMemberDialog", "inviteTeamMemberError" or "inviteTeamMemberLoading".
    QWidget* current() const { return m_current; }
    MovraInputHighlightList* list() const;
    QList<TeamMembersSectionMember*> rows() const;
    // The bottom action: validates every row, sends only when all are valid.
    void submit();

private:
    void rebuild();
    void showDialog();
    void syncRows();
    QWidget* buildRow(QWidget* parent, int index);

    InviteTeamMemberCubit& m_cubit;
    std::function<void()> m_close;
    FormKey m_formKey;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_current;
    QPointer<MovraInputHighlightList> m_list;
    QList<QPointer<TeamMembersSectionMember>> m_rows;
};

// The dialog page: owns the state holder (the practice, the provided user repository and the
// application language of this moment), starts it, opens the error box for a failed batch and
// closes once every invitation went through.
class InviteTeamMemberPage : public QWidget
{
    Q_OBJECT
public:
    // A missing repository or language is taken from what is provided above `parent`.
    // `onClosed` runs when the dialog closes itself outside a dialog route (tests, previews).
    InviteTeamMemberPage(TenantId tenantId, std::shared_ptr<MovraUserRepository> users = nullptr,
                         std::optional<SystemLanguageReference> language = std::nullopt, QWidget* parent = nullptr,
                         std::function<void()> onClosed = {});
    ~InviteTeamMemberPage() override;

    InviteTeamMemberCubit* cubit() const { return m_cubit; }
    InviteTeamMemberView* view() const { return m_view; }
    void closeDialog();

private:
    InviteTeamMemberCubit* m_cubit = nullptr;
    InviteTeamMemberView* m_view = nullptr;
    std::function<void()> m_onClosed;
};

class InviteTeamMemberDialog
{
public:
    using Arguments = routes::InviteTeamMemberArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Pushes the route with the practice and completes, without a value, when it has closed.
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, TenantId tenantId);
};

} // namespace movra
