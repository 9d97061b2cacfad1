/*
 * Latches a holder's closed flag and signals the change once.
 */
#include "core/bloc/state_holder_base.h"

namespace movra {

StateHolderBase::StateHolderBase(QObject* parent) : QObject(parent) {}

StateHolderBase::~StateHolderBase() = default;

bool StateHolderBase::markClosed()
{
    if (m_closed) {
        return false;
    }
    // Set before emitting, so re-entrant calls get false.
    m_closed = true;
    Q_EMIT closed();
    return true;
}

} // namespace movra
