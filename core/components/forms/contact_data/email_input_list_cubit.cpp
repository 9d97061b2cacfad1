/*
 * Starts the e-mail list in its loading state with the given rows and no types, and leaves the row
 * handling to the shared base, where the first offered type is the fallback.
 */
#include "core/components/forms/contact_data/email_input_list_cubit.h"

namespace movra {

EMailInputListCubit::EMailInputListCubit(std::shared_ptr<const EMailTypeRepository> repository, QList<EMail> eMails,
                                         PreselectEmailType preselect, RowsChanged onRowsChanged, QObject* parent)
    : ContactInputListCubit(EMailInputListState{true, std::move(eMails), {}}, &EMailInputListState::eMails,
                            &EMailInputListState::eMailTypes, std::move(repository), preselectedTypeId(preselect),
                            FallbackType::first, std::move(onRowsChanged), parent)
{
}

} // namespace movra
