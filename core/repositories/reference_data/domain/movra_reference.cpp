/*
 * Leaves naming and ordering to the identifier; only name() tests for an unset id first, while the
 * comparison hands both ids over unchecked.
 */
#include "core/repositories/reference_data/domain/movra_reference.h"

#include <ostream>

namespace movra {

QString MovraReference::name() const
{
    if (m_id.isEmptyUuid())
        return QString();
    return m_id.translation();
}

int MovraReference::compareLexicalTo(const MovraReference& other) const
{
    return m_id.compareLexicalTo(other.m_id);
}

std::ostream& operator<<(std::ostream& out, const MovraReference& reference)
{
    return out << "Reference(" << reference.id().value().toStdString() << ")";
}

} // namespace movra
