#pragma once

#include "core/components/forms/contact_data/contact_input_list_cubit.h"
#include "core/components/forms/contact_data/preselect_types.h"
#include "core/repositories/patient_owner/domain/contact_entries.h"
#include "core/repositories/reference_data/domain/reference_data_repositories.h"

#include <QList>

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

// The rows of the e-mail list. A new row gets the preselected type, else the first type.
class EMailInputListCubit final : public ContactInputListCubit<EMailInputListState, EMail, EMailTypeReference>
{
public:
    EMailInputListCubit(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                        PreselectEmailType preselect, RowsChanged onRowsChanged = {}, QObject* parent = nullptr);

    void addEMail() { addRow(); }
    void updateEMail(const EMail& eMail) { updateRow(eMail); }
    void deleteEMail(const EMail& eMail) { deleteRow(eMail); }

private:
    EMail emptyRow(EMailTypeReference type) const override { return EMail::empty(std::move(type)); }
};

} // namespace movra
