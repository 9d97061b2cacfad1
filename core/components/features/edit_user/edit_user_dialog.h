#pragma once

#include "core/components/routes/route_arguments.h"
#include "tulm_api/identifiers/identifiers.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace movra {

class EditUserCubit;
class MovraAnchorDialog;
class MovraUserRepository;
class PersonalDataForm;
struct EditUserState;

// The record's form in an anchor dialog; the progress overlay until the record has been read.
// Closes itself after a save or removal, and after the error box of any failure.
class EditUserView : public QWidget
{
    Q_OBJECT
public:
    EditUserView(EditUserCubit& cubit, bool hasUserId, QWidget* parent = nullptr);

    QWidget* current() const { return m_current; }
    MovraAnchorDialog* anchorDialog() const;
    PersonalDataForm* form() const;

    // "Save changes": validates, then saves.
    void save();
    // "Remove team member": asks first.
    void confirmRemoval();

private:
    void rebuild();
    void follow(const EditUserState& previous, const EditUserState& current);
    QWidget* buildDialog();
    void closeDialog();

    EditUserCubit& m_cubit;
    bool m_hasUserId;
    QWidget* m_current = nullptr;
    QPointer<MovraAnchorDialog> m_anchor;
    QPointer<PersonalDataForm> m_form;
};

// The dialog page: owns the state holder and starts the read.
class TenantSettingsEditUserPage : public QWidget
{
    Q_OBJECT
public:
    // Without a repository, the one provided above `parent` is used.
    TenantSettingsEditUserPage(std::optional<UserId> userId, std::shared_ptr<MovraUserRepository> users = nullptr,
                               QWidget* parent = nullptr);
    ~TenantSettingsEditUserPage() override;

    EditUserCubit* cubit() const { return m_cubit; }
    EditUserView* view() const { return m_view; }

private:
    EditUserCubit* m_cubit = nullptr;
    EditUserView* m_view = nullptr;
};

class EditUserDialog
{
public:
    using Arguments = routes::EditUserArguments;
    static constexpr const char* kRouteName = Arguments::kRouteName;

    // Completes when the dialog has closed; it has no result. Without a user: the signed-in
    // user's own record.
    static QCoro::Task<> push(routes::Pusher pusher, Arguments arguments);
    static QWidget* build(QWidget* parent, std::optional<UserId> userId);
};

} // namespace movra
