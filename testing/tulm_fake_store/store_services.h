#pragma once

#include "testing/tulm_fake_backend/fake_tulm_backend.h"
#include "testing/tulm_fake_store/fake_store.h"

#include <memory>
#include <string>
#include <vector>

class MedicalTreatment_MedicalCareServiceDto;

namespace movra::fake {

// One service of the fake backend over the store: its seed rows and its behaviour.
struct StoreService
{
    std::string name; // the gRPC service name, "PatientOwnerService"
    void (*seed)(FakeStore& store);
    std::shared_ptr<FakeServiceBehaviour> (*behaviour)(std::shared_ptr<FakeStore> store);
};

// Every service the store implements, in seeding order (reference data first).
const std::vector<StoreService>& storeServices();

// --- The behaviours, one pair per service (each in its own <service>_behaviour.cpp) ---------
void seedReferenceData(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> referenceDataBehaviour(std::shared_ptr<FakeStore> store);
void seedPatientOwners(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> patientOwnerBehaviour(std::shared_ptr<FakeStore> store);
void seedPatients(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> patientBehaviour(std::shared_ptr<FakeStore> store);
std::shared_ptr<FakeServiceBehaviour> searchBehaviour(std::shared_ptr<FakeStore> store);
void seedUsers(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> userBehaviour(std::shared_ptr<FakeStore> store);
void seedTenants(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> tenantBehaviour(std::shared_ptr<FakeStore> store);
std::shared_ptr<FakeServiceBehaviour> notificationBehaviour(std::shared_ptr<FakeStore> store);
void seedBoxes(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> boxBehaviour(std::shared_ptr<FakeStore> store);
void seedLabDevices(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> labDeviceBehaviour(std::shared_ptr<FakeStore> store);
// Medical care, lab data, reference labs and documents.
void seedMedicalCare(FakeStore& store);
// The result of the n-th added treatment of the long case: measured twenty minutes after its
// treatment, numbered on its own, with values that move over the run as a patient's do.
void giveLongCaseResultItsRun(MedicalTreatment_MedicalCareServiceDto& treatment, int n);
std::shared_ptr<FakeServiceBehaviour> medicalCareBehaviour(std::shared_ptr<FakeStore> store);
void seedLabData(FakeStore& store);
std::shared_ptr<FakeServiceBehaviour> labDataBehaviour(std::shared_ptr<FakeStore> store);
std::shared_ptr<FakeServiceBehaviour> externalLabBehaviour(std::shared_ptr<FakeStore> store);
std::shared_ptr<FakeServiceBehaviour> referenceLabBehaviour(std::shared_ptr<FakeStore> store);
std::shared_ptr<FakeServiceBehaviour> pdfBehaviour(std::shared_ptr<FakeStore> store);
// A small, valid one-page PDF document naming `title`.
std::string minimalPdf(const std::string& title);

} // namespace movra::fake
