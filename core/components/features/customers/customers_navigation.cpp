#include "core/components/features/customers/customers_navigation.h"

#include "core/components/bloc/provider_scope.h"
#include "core/components/features/change_stream/change_stream_bloc.h"
#include "core/repositories/patient/domain/patient_repository.h"
#include "core/repositories/patient_owner/domain/patient_owner_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

namespace movra {

namespace {

template<class T>
std::shared_ptr<const T> provided(const QWidget* context)
{
    T* found = findProvided<T>(context);
    // The root provides the repositories for the whole run.
    return found ? std::shared_ptr<const T>(std::shared_ptr<const T>(), found) : nullptr;
}

} // namespace

CustomersDependencies CustomersDependencies::fromProvided(const QWidget* context)
{
    return {provided<PatientOwnerRepository>(context), provided<PatientRepository>(context),
            provided<ElasticSearchRepository>(context), findProvided<ChangeStreamBloc>(context)};
}

} // namespace movra
