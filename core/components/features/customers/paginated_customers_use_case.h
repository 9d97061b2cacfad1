#pragma once

#include "core/repositories/search/domain/paginated_patient_owner_use_case.h"

namespace movra {

// The pages of the customers page: all customers page by page, the search's hits while
// searching, and the page that holds a customer.
class PaginatedCustomersUseCase final : public PaginatedPatientOwnerUseCase
{
public:
    using PaginatedPatientOwnerUseCase::PaginatedPatientOwnerUseCase;
};

} // namespace movra
