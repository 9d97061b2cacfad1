/*
 * Ties each service name of the fake backend to the function that seeds its rows and the factory
 * that builds its behaviour over the store. A null seed pointer marks a service without a seeding
 * function, so code walking the list has to test it before calling.
 */
#include "testing/tulm_fake_store/store_services.h"

namespace movra::fake {

const std::vector<StoreService>& storeServices()
{
    // One line per service; add yours below.
    static const std::vector<StoreService> services = {
        {"ReferenceDataService", &seedReferenceData, &referenceDataBehaviour},
        {"PatientOwnerService", &seedPatientOwners, &patientOwnerBehaviour},
        {"PatientService", &seedPatients, &patientBehaviour},
        {"ElasticsearchService", nullptr, &searchBehaviour},
        {"UserService", &seedUsers, &userBehaviour},
        {"TenantService", &seedTenants, &tenantBehaviour},
        {"NotificationService", nullptr, &notificationBehaviour},
        {"BoxService", &seedBoxes, &boxBehaviour},
        {"LabDeviceService", &seedLabDevices, &labDeviceBehaviour},
        {"MedicalCareService", &seedMedicalCare, &medicalCareBehaviour},
        {"LabDataService", &seedLabData, &labDataBehaviour},
        {"LabDataExternalLabService", nullptr, &externalLabBehaviour},
        {"ReferenceLabService", nullptr, &referenceLabBehaviour},
        {"PdfService", nullptr, &pdfBehaviour},
    };
    // The function-local static is built on the first call and lives until the program ends, so
    // callers may keep the reference.
    return services;
}

} // namespace movra::fake
