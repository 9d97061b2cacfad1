#pragma once

// The whole identifier family: one strong type per kind of entity, so a customer's identifier
// can never be passed where an animal's is expected.

#include "tulm_api/identifiers/client_id.h"
#include "tulm_api/identifiers/reference_data_id.h"
#include "tulm_api/identifiers/typed_animal_id.h"
#include "tulm_api/identifiers/unique_id.h"

namespace movra {

// Users, partner systems, tenants and branches.
MOVRA_IDENTIFIER(UserId, UniqueId);
MOVRA_IDENTIFIER(TenantId, UniqueId);
MOVRA_IDENTIFIER(PartnerId, UniqueId);
MOVRA_IDENTIFIER(BranchId, UniqueId);
// Partner tenants and invitations.
MOVRA_IDENTIFIER(AddressId, UniqueId);
MOVRA_IDENTIFIER(InviteCode, UniqueId);
// Notifications.
MOVRA_IDENTIFIER(DeviceToken, UniqueId);
// Patient owners (patients: typed_animal_id.h).
MOVRA_IDENTIFIER(PatientOwnerId, UniqueId);
// Medical care.
MOVRA_IDENTIFIER(MedicalCaseId, UniqueId);
MOVRA_IDENTIFIER(MedicalTreatmentId, UniqueId);
// Lab data.
MOVRA_IDENTIFIER(LabOrderId, UniqueId);
MOVRA_IDENTIFIER(LabOrderResultId, UniqueId);
MOVRA_IDENTIFIER(LabReportId, UniqueId);
MOVRA_IDENTIFIER(TransactionId, UniqueId);
// Lab devices.
MOVRA_IDENTIFIER(LabDeviceId, UniqueId);
MOVRA_IDENTIFIER(DirectoryDeviceId, UniqueId);
// Boxes (their reference-data identifiers: reference_data_id.h).
MOVRA_IDENTIFIER(BoxSerialNumber, UniqueId);
MOVRA_IDENTIFIER(DeviceTypeId, UniqueId);
// Reference laboratories.
MOVRA_IDENTIFIER(ReferenceLabId, UniqueId);
MOVRA_IDENTIFIER(ReferenceLabClientNumber, UniqueId);
MOVRA_IDENTIFIER(ExternalLabOrderId, UniqueId);
// Reference data.
MOVRA_IDENTIFIER(TestGuideId, UniqueId);

} // namespace movra
