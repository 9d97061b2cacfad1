/*
 * Gathers the repositories and the change stream the customer pages read from what is provided
 * around a widget.
 */
#include "core/components/features/customers/customers_navigation.h"

#include "core/bloc/provider_scope.h"
#include "core/components/change_stream/change_stream_bloc.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

namespace movra {

CustomersDependencies CustomersDependencies::fromProvided(const QWidget* context)
{
    // Aggregate initialisation goes by position, so these four must keep the order of the struct's
    // members: owners, patients, search, change stream.
    return {borrowProvided<PatientOwnerRepository>(context), borrowProvided<PatientRepository>(context),
            borrowProvided<ElasticSearchRepository>(context), findProvided<ChangeStreamBloc>(context)};
}

} // namespace movra
