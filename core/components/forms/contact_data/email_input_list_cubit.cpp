#include "core/components/forms/contact_data/email_input_list_cubit.h"

#include "core/components/forms/contact_data/contact_types.h"

#include <algorithm>

namespace movra {

EMailInputListCubit::EMailInputListCubit(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                                         PreselectEmailType preselect, RowsChanged onRowsChanged, QObject* parent)
    : SafeEmit<Cubit<EMailInputListState>>(EMailInputListState{true, std::move(eMails), {}}, parent)
    , m_repository(std::move(repository))
    , m_preselect(preselect)
    , m_onRowsChanged(std::move(onRowsChanged))
{
}

QCoro::Task<> EMailInputListCubit::initialize()
{
    QList<EMailTypeReference> types;
    try {
        using Types = QList<EMailTypeReference>;
        QCoro::Task<Types> reading = contact_types::read<EMailTypeReference>(
            m_repository, [this](QCoro::Task<Result<Types>> read) { return guard(std::move(read)); });
        types = co_await std::move(reading);
    } catch (const OperationCancelled&) {
        co_return; // closed meanwhile: the types are dropped
    }
    EMailInputListState next = state();
    next.eMailTypes = std::move(types);
    next.isLoading = false;
    emitState(std::move(next));
    if (state().eMails.isEmpty()) {
        // Only a place to type into: the owner has no such entry, so nobody hears of it.
        emitRows(withEmptyRow(), false);
    }
}

void EMailInputListCubit::addEMail()
{
    emitRows(withEmptyRow());
}

QList<EMail> EMailInputListCubit::withEmptyRow() const
{
    const QList<EMailTypeReference>& types = state().eMailTypes;
    EMailTypeReference type;
    if (const auto preselected = contact_types::offered(types, preselectedTypeId(m_preselect))) {
        type = *preselected;
    } else if (!types.isEmpty()) {
        type = types.front();
    }
    QList<EMail> rows = state().eMails;
    rows.push_back(EMail::empty(type));
    return rows;
}

void EMailInputListCubit::updateEMail(const EMail& eMail)
{
    QList<EMail> rows = state().eMails;
    for (EMail& row : rows) {
        if (row.localId == eMail.localId) {
            row = eMail;
        }
    }
    emitRows(std::move(rows));
}

void EMailInputListCubit::deleteEMail(const EMail& eMail)
{
    QList<EMail> rows = state().eMails;
    // Rows are equal by type and address, so two empty rows look alike: the row's own key
    // says which one the user deleted.
    auto found = std::find_if(rows.begin(), rows.end(), [&](const EMail& row) { return row.localId == eMail.localId; });
    if (found == rows.end()) {
        found = std::find(rows.begin(), rows.end(), eMail);
    }
    if (found != rows.end()) {
        rows.erase(found);
    }
    emitRows(std::move(rows));
}

void EMailInputListCubit::emitRows(QList<EMail> rows, bool report)
{
    if (isClosed()) {
        return;
    }
    EMailInputListState next = state();
    next.eMails = std::move(rows);
    if (next == state()) {
        return;
    }
    emitState(std::move(next));
    if (report && m_onRowsChanged) {
        m_onRowsChanged(state().eMails);
    }
}

} // namespace movra
