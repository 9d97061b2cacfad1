/*
 * Gives box modes and remote-access data a text form for output. The password is replaced by a
 * fixed marker, and PrintTo relies on the same text.
 */
#include "core/repositories/box/domain/box_entities.h"

#include <ostream>

namespace movra {

QString toString(BoxMode mode)
{
    switch (mode) {
    case BoxMode::online: return QStringLiteral("BoxMode.online");
    case BoxMode::update: return QStringLiteral("BoxMode.update");
    case BoxMode::warningOutdated: return QStringLiteral("BoxMode.warningOutdated");
    case BoxMode::maintenance: return QStringLiteral("BoxMode.maintenance");
    case BoxMode::offline: return QStringLiteral("BoxMode.offline");
    case BoxMode::errorNotReachable: return QStringLiteral("BoxMode.errorNotReachable");
    }
    // No default above, so compilers can warn about a mode without a case; only a value outside
    // the enum gets here.
    return QString();
}

QString RemoteBoxAccessInfo::toString() const
{
    return QStringLiteral("RemoteBoxAccessInfo(user: ") + user + QStringLiteral(", password: <hidden>)");
}

// GoogleTest looks for this function when it prints a value, so the password stays out of test
// output too.
void PrintTo(const RemoteBoxAccessInfo& info, std::ostream* out)
{
    *out << info.toString().toStdString();
}

} // namespace movra
