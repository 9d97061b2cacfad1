#pragma once

#include "core/bloc/safe_emit.h"
#include "core/bloc/state_holder.h"
#include "core/components/forms/contact_data/preselect_types.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace movra {

struct EMailInputListState
{
    bool isLoading = true;
    // The rows in display order, empty ones included.
    QList<EMail> eMails;
    QList<EMailTypeReference> eMailTypes;

    bool operator==(const EMailInputListState& other) const
    {
        // EMail equality ignores the row keys; a list state must not.
        if (isLoading != other.isLoading || eMailTypes != other.eMailTypes || eMails.size() != other.eMails.size()) {
            return false;
        }
        for (qsizetype i = 0; i < eMails.size(); ++i) {
            if (!(eMails[i] == other.eMails[i]) || eMails[i].localId != other.eMails[i].localId ||
                eMails[i].id != other.eMails[i].id) {
                return false;
            }
        }
        return true;
    }
};

// The rows of the e-mail list. Every change of the rows is handed to `onRowsChanged` with the
// whole list.
class EMailInputListCubit final : public SafeEmit<Cubit<EMailInputListState>>
{
public:
    using RowsChanged = std::function<void(const QList<EMail>&)>;

    EMailInputListCubit(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                        PreselectEmailType preselect, RowsChanged onRowsChanged = {}, QObject* parent = nullptr);

    // Reads the types (none after a failure), sorts them by name, ends loading and adds one row
    // to an empty list; that row is not reported until it is typed into.
    QCoro::Task<> initialize();
    // Appends an empty row of the preselected type, else the first type.
    void addEMail();
    // Replaces the row with the same local identifier.
    void updateEMail(const EMail& eMail);
    // Removes the row with the same local identifier, else the first equal one.
    void deleteEMail(const EMail& eMail);

private:
    QList<EMail> withEmptyRow() const;
    // Shows the rows and, when `report`, hands them to `onRowsChanged`.
    void emitRows(QList<EMail> rows, bool report = true);

    std::shared_ptr<const EMailTypeRepository> m_repository;
    PreselectEmailType m_preselect;
    RowsChanged m_onRowsChanged;
};

} // namespace movra
