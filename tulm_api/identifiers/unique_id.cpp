/*
 * Prints identifiers as their bare text; for QDebug, quoting is switched off and the saver
 * restores the stream's settings afterwards.
 */
#include "tulm_api/identifiers/unique_id.h"

#include <QDebug>

#include <ostream>

namespace movra {

QDebug operator<<(QDebug debug, const UniqueId& id)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << id.value();
    return debug;
}

std::ostream& operator<<(std::ostream& out, const UniqueId& id)
{
    return out << id.value().toStdString();
}

} // namespace movra
