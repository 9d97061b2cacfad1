/*
 * Creates the process's client UUID lazily; the function-local static is initialised once, even
 * with concurrent callers.
 */
#include "tulm_api/identifiers/client_id.h"

#include <QUuid>

namespace movra {

ClientId::ClientId() : m_value(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

const ClientId& ClientId::instance()
{
    static const ClientId id;
    return id;
}

} // namespace movra
