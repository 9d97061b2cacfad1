#pragma once

#include "core/design/avatars/movra_circular_avatar.h"

#include <QPointer>
#include <QWidget>

namespace movra {

class UserAvatarCubit;

// The signed-in user as a circular avatar with initials. Reads the user when it is created and
// again whenever the change stream reports an update of that user. Give the parent at
// creation: the user repository and the change stream are found through it.
class MovraUserAvatarProvider : public QWidget
{
    Q_OBJECT
public:
    explicit MovraUserAvatarProvider(QWidget* parent);
    ~MovraUserAvatarProvider() override;

    UserAvatarCubit* cubit() const { return m_cubit; }
    MovraCircularAvatar* avatar() const { return m_avatar; }

private:
    UserAvatarCubit* m_cubit;
    QPointer<MovraCircularAvatar> m_avatar;
};

} // namespace movra
