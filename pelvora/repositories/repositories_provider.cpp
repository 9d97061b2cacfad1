/*
 * Puts together the data layer of a run: data sources made from the gRPC settings, the in-memory
 * entity caches, and the repositories built on top of them. The constructor goes in dependency
 * order, sources first and repositories after, since a repository is made from its source.
 * Repositories that cache entities, the change stream and the provider itself hold the same cache
 * objects, so one clear empties them for every holder. provideTo then publishes the repositories
 * on a scope, while the data sources stay inside.
 */
#include "pelvora/repositories/repositories_provider.h"

#include "core/authentication/session/authentication_cubit.h"
#include "core/bloc/provider_scope.h"
#include "core/repositories/box/data/box_repository_tulm_api.h"
#include "core/repositories/cache/microsecond_clock.h"
#include "core/repositories/change_stream/data/change_stream_repository_tulm_api.h"
#include "core/repositories/documents/data/lab_document_repositories_tulm_api.h"
#include "core/repositories/lab_data/data/lab_data_repository_tulm_api.h"
#include "core/repositories/lab_device/data/lab_device_repository_tulm_api.h"
#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"
#include "core/repositories/notification/data/notification_repository_tulm_api.h"
#include "core/repositories/patient/data/patient_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "core/repositories/reference_data/data/reference_data_repositories_tulm_api.h"
#include "core/repositories/reference_lab/data/reference_lab_repositories_tulm_api.h"
#include "core/repositories/search/data/elastic_search_repository_tulm_api.h"
#include "core/repositories/tenant/data/tenant_repository_tulm_api.h"
#include "core/repositories/test_guide/data/test_guide_repository_tulm_api.h"
#include "core/repositories/user/data/movra_user_repository_tulm_api.h"
#include "tulm_api/data_sources/reference_data_sources.h"
#include "tulm_api/data_sources/tulm_data_sources.h"
#include "tulm_api/interceptors/tulm_api_interceptors.h"

#include <initializer_list>

namespace movra {

// Makes a new, empty set of caches at each call. To share the data, copy the returned struct,
// which copies only the pointers; a second call would give caches that know nothing of the first.
AppCaches AppCaches::create()
{
    // One clock object is handed to all seven caches, so the times they read come from the same
    // source.
    const auto clock = std::make_shared<SystemMicrosecondClock>();
    AppCaches caches;
    caches.patientOwners = std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock);
    caches.patients = std::make_shared<CacheDataSourceInMemory<Patient>>(clock);
    caches.boxes = std::make_shared<CacheDataSourceInMemory<Box>>(clock);
    caches.medicalCases = std::make_shared<CacheDataSourceInMemory<MedicalCase>>(clock);
    caches.labDevices = std::make_shared<CacheDataSourceInMemory<LabDevice>>(clock);
    caches.users = std::make_shared<CacheDataSourceInMemory<MovraUser>>(clock);
    caches.tenant = std::make_shared<CacheDataSourceInMemory<TenantTenant>>(clock);
    return caches;
}

// Can be const because it empties the caches behind the pointers and leaves the pointers as they
// are. Copies of this struct point to the same caches and so find them empty too.
void AppCaches::clear() const
{
    // The caches are different template types, and their common base ChangeEventCache lets one
    // loop handle them. The list is written by hand: a cache added to the struct must be added
    // here as well, or its entries would outlive the session that read them.
    const std::initializer_list<ChangeEventCache*> all{patientOwners.get(), patients.get(),   boxes.get(),
                                                       medicalCases.get(),  labDevices.get(), users.get(),
                                                       tenant.get()};
    for (ChangeEventCache* cache : all) {
        // A default-made AppCaches holds null pointers until create or the caller fills them; such
        // fields are skipped.
        if (cache != nullptr) {
            cache->clearCache();
        }
    }
}

// Holds what the constructor builds. It is defined here so that the header needs neither the data
// source nor the repository types. Members are destroyed in reverse order of declaration: the
// repositories are let go first, then the data sources, then the caches. Keep new fields in that
// order, because some repositories are built from a plain reference to their source.
struct RepositoriesProvider::Wiring
{
    // Shares ownership with the caller's set; clearEntityCaches works on this copy.
    AppCaches caches;
    // Reference lists: the client identifier alone (they work before sign-in).
    std::shared_ptr<CountryDataSourceTulmApi> countries;
    std::shared_ptr<PhoneNumberTypeDataSourceTulmApi> phoneNumberTypes;
    std::shared_ptr<EMailTypeDataSourceTulmApi> eMailTypes;
    std::shared_ptr<AnimalSpeciesDataSourceTulmApi> animalSpecies;
    std::shared_ptr<AnimalCoatOfHairDataSourceTulmApi> coatsOfHair;
    std::shared_ptr<IdentificationFeatureTypeDataSourceTulmApi> identificationFeatureTypes;
    std::shared_ptr<SystemLanguageDataSourceTulmApi> systemLanguages;
    std::shared_ptr<BoxLanguageDataSourceTulmApi> boxLanguages;
    std::shared_ptr<BoxTimezoneDataSourceTulmApi> boxTimezones;
    // Signed-in services.
    std::shared_ptr<TestGuideDataSourceTulmApi> testGuides;
    std::shared_ptr<PatientOwnerDataSourceTulmApi> patientOwners;
    std::shared_ptr<PatientDataSourceTulmApi> patients;
    std::shared_ptr<ElasticSearchDataSourceTulmApi> search;
    std::shared_ptr<UserDataSourceTulmApi> users;
    std::shared_ptr<MedicalCareDataSourceTulmApi> medicalCare;
    std::shared_ptr<BoxDataSourceTulmApi> boxes;
    std::shared_ptr<LabDataDataSourceTulmApi> labData;
    std::shared_ptr<LabDeviceServiceDataSourceTulmApi> labDevices;
    std::shared_ptr<TenantDataSourceTulmApi> tenants;
    std::shared_ptr<StreamServiceDataSourceTulmApi> stream;
    std::shared_ptr<ExternalLabDataDataSourceTulmApi> externalLabData;
    std::shared_ptr<ReferenceLabDataSourceTulmApi> referenceLabs;
    std::shared_ptr<ExternalLabEmailServiceDataSourceTulmApi> externalLabEmail;
    std::shared_ptr<ExternalLabPdfDataSourceTulmApi> externalLabPdf;
    std::shared_ptr<NotificationDataSourceTulmApi> notifications;

    // Typed by interface, so that provideTo can pass them on as they are; the implementing classes
    // are named only where the constructor makes them.
    std::shared_ptr<CountryRepository> countryRepository;
    std::shared_ptr<PhoneNumberTypeRepository> phoneNumberTypeRepository;
    std::shared_ptr<EMailTypeRepository> eMailTypeRepository;
    std::shared_ptr<AnimalSpeciesRepository> animalSpeciesRepository;
    std::shared_ptr<AnimalCoatOfHairRepository> animalCoatOfHairRepository;
    std::shared_ptr<IdentificationFeatureTypeRepository> identificationFeatureTypeRepository;
    std::shared_ptr<SystemLanguageRepository> systemLanguageRepository;
    std::shared_ptr<BoxLanguageRepository> boxLanguageRepository;
    std::shared_ptr<BoxTimezoneRepository> boxTimezoneRepository;
    std::shared_ptr<TestGuideRepository> testGuideRepository;
    std::shared_ptr<ChangeStreamRepository> changeStreamRepository;
    std::shared_ptr<PatientOwnerRepository> patientOwnerRepository;
    std::shared_ptr<ElasticSearchRepository> elasticSearchRepository;
    std::shared_ptr<PatientRepository> patientRepository;
    std::shared_ptr<MovraUserRepository> movraUserRepository;
    std::shared_ptr<MedicalCareRepository> medicalCareRepository;
    std::shared_ptr<BoxRepository> boxRepository;
    std::shared_ptr<ExternalLabPdfRepository> externalLabPdfRepository;
    std::shared_ptr<LabDataRepository> labDataRepository;
    std::shared_ptr<LabDeviceRepository> labDeviceRepository;
    std::shared_ptr<ExternalLabDataRepository> externalLabDataRepository;
    std::shared_ptr<ReferenceLabRepository> referenceLabRepository;
    std::shared_ptr<ExternalLabSendLabResultEmailRepository> externalLabSendLabResultEmailRepository;
    std::shared_ptr<TenantRepository> tenantRepository;
    std::shared_ptr<NotificationRepository> notificationRepository;
};

// Builds everything at once, so no getter has to create things later. The session is taken by
// reference: the provider doesn't own it or prolong its life, so its owner must keep it while
// signed-in calls can still be made.
RepositoriesProvider::RepositoriesProvider(GrpcConfig grpcConfig, AppCaches caches, AuthenticationCubit& session)
    : m_wiring(std::make_unique<Wiring>())
{
    Wiring& w = *m_wiring;
    // Copied and not moved, because the parameter is read again below when the repositories get
    // their caches.
    w.caches = caches;
    // One token source for every signed-in data source, so that they share one refresh.
    const auto tokens = std::make_shared<SessionTokenSource>(session);
    // Called anew for each signed-in data source, so each gets the result of its own call while
    // the token source stays common. Capturing by reference is fine here, as the lambda is used
    // only inside this constructor.
    const auto signedIn = [&] { return sessionInterceptors(session, tokens); };

    // The reference lists get the settings without session interceptors, which lets them be read
    // while nobody is signed in. The settings are passed on by name and not moved, since each
    // later source needs them too.
    w.countries = std::make_shared<CountryDataSourceTulmApi>(grpcConfig);
    w.phoneNumberTypes = std::make_shared<PhoneNumberTypeDataSourceTulmApi>(grpcConfig);
    w.eMailTypes = std::make_shared<EMailTypeDataSourceTulmApi>(grpcConfig);
    w.animalSpecies = std::make_shared<AnimalSpeciesDataSourceTulmApi>(grpcConfig);
    w.coatsOfHair = std::make_shared<AnimalCoatOfHairDataSourceTulmApi>(grpcConfig);
    w.identificationFeatureTypes = std::make_shared<IdentificationFeatureTypeDataSourceTulmApi>(grpcConfig);
    w.systemLanguages = std::make_shared<SystemLanguageDataSourceTulmApi>(grpcConfig);
    w.boxLanguages = std::make_shared<BoxLanguageDataSourceTulmApi>(grpcConfig);
    w.boxTimezones = std::make_shared<BoxTimezoneDataSourceTulmApi>(grpcConfig);
    // From here on the sources take the signed-in interceptors. A new service that needs the
    // user's token belongs in this group; left without the second argument, it would be built like
    // a reference list.
    w.testGuides = std::make_shared<TestGuideDataSourceTulmApi>(grpcConfig, signedIn());

    w.patientOwners = std::make_shared<PatientOwnerDataSourceTulmApi>(grpcConfig, signedIn());
    w.patients = std::make_shared<PatientDataSourceTulmApi>(grpcConfig, signedIn());
    w.search = std::make_shared<ElasticSearchDataSourceTulmApi>(grpcConfig, signedIn());
    w.users = std::make_shared<UserDataSourceTulmApi>(grpcConfig, signedIn());
    w.medicalCare = std::make_shared<MedicalCareDataSourceTulmApi>(grpcConfig, signedIn());
    w.boxes = std::make_shared<BoxDataSourceTulmApi>(grpcConfig, signedIn());
    w.labData = std::make_shared<LabDataDataSourceTulmApi>(grpcConfig, signedIn());
    w.labDevices = std::make_shared<LabDeviceServiceDataSourceTulmApi>(grpcConfig, signedIn());
    w.tenants = std::make_shared<TenantDataSourceTulmApi>(grpcConfig, signedIn());
    w.stream = std::make_shared<StreamServiceDataSourceTulmApi>(grpcConfig, signedIn());
    w.externalLabData = std::make_shared<ExternalLabDataDataSourceTulmApi>(grpcConfig, signedIn());
    w.referenceLabs = std::make_shared<ReferenceLabDataSourceTulmApi>(grpcConfig, signedIn());
    w.externalLabEmail = std::make_shared<ExternalLabEmailServiceDataSourceTulmApi>(grpcConfig, signedIn());
    w.externalLabPdf = std::make_shared<ExternalLabPdfDataSourceTulmApi>(grpcConfig, signedIn());
    w.notifications = std::make_shared<NotificationDataSourceTulmApi>(grpcConfig, signedIn());

    // The sources above must exist by now, as the dereference would otherwise hit a null pointer.
    // Passing the object and not the shared pointer hands over no share of ownership: the source
    // stays owned by Wiring, which has to live as long as the repository is in use.
    w.countryRepository = std::make_shared<CountryRepositoryTulmApi>(*w.countries);
    w.phoneNumberTypeRepository = std::make_shared<PhoneNumberTypeRepositoryTulmApi>(*w.phoneNumberTypes);
    w.eMailTypeRepository = std::make_shared<EMailTypeRepositoryTulmApi>(*w.eMailTypes);
    w.animalSpeciesRepository = std::make_shared<AnimalSpeciesRepositoryTulmApi>(*w.animalSpecies);
    w.animalCoatOfHairRepository = std::make_shared<AnimalCoatOfHairRepositoryTulmApi>(*w.coatsOfHair);
    w.identificationFeatureTypeRepository =
        std::make_shared<IdentificationFeatureTypeRepositoryTulmApi>(*w.identificationFeatureTypes);
    w.systemLanguageRepository = std::make_shared<SystemLanguageRepositoryTulmApi>(*w.systemLanguages);
    w.boxLanguageRepository = std::make_shared<BoxLanguageRepositoryTulmApi>(*w.boxLanguages);
    w.boxTimezoneRepository = std::make_shared<BoxTimezoneRepositoryTulmApi>(*w.boxTimezones);
    w.testGuideRepository = std::make_shared<TestGuideRepositoryTulmApi>(*w.testGuides);

    // Filled by position, in the same order as the fields of AppCaches. These are the very caches
    // that the repositories below receive, so a change written by the stream is seen by a later
    // read of the repository. For example, caches.boxes goes to both the stream and the
    // BoxRepository.
    ChangeStreamEntityCaches streamCaches{caches.patientOwners, caches.patients, caches.boxes, caches.medicalCases,
                                          caches.labDevices,    caches.users,    caches.tenant};
    // The transformer gets a clock of its own, apart from the one inside the caches, and the
    // client identifier as it is at this moment; it is read once, when the provider is built.
    w.changeStreamRepository = std::make_shared<ChangeStreamRepositoryTulmApi>(
        *w.stream,
        std::make_shared<const ChangeStreamTransformer>(std::make_shared<SystemMicrosecondClock>(), currentClientId()),
        streamCaches);
    // Repositories of cached entities take their cache as the second argument; those with a single
    // argument, such as search or lab data, are given none.
    w.patientOwnerRepository = std::make_shared<PatientOwnerRepositoryTulmApi>(*w.patientOwners, caches.patientOwners);
    w.elasticSearchRepository = std::make_shared<ElasticSearchRepositoryTulmApi>(*w.search);
    w.patientRepository = std::make_shared<PatientRepositoryTulmApi>(*w.patients, caches.patients);
    // From here on the shared pointer itself is passed, so a repository can keep its source alive
    // by holding it, unlike those above that are given a reference.
    w.movraUserRepository = std::make_shared<MovraUserRepositoryTulmApi>(w.users, caches.users);
    w.medicalCareRepository = std::make_shared<MedicalCareRepositoryTulmApi>(w.medicalCare, caches.medicalCases);
    w.boxRepository = std::make_shared<BoxRepositoryTulmApi>(w.boxes, caches.boxes);
    w.externalLabPdfRepository = std::make_shared<ExternalLabPdfRepositoryTulmApi>(w.externalLabPdf);
    w.labDataRepository = std::make_shared<LabDataRepositoryTulmApi>(w.labData);
    w.labDeviceRepository = std::make_shared<LabDeviceServiceRepositoryTulmApi>(w.labDevices, caches.labDevices);
    w.externalLabDataRepository = std::make_shared<ExternalLabDataRepositoryTulmApi>(w.externalLabData);
    w.referenceLabRepository = std::make_shared<ReferenceLabRepositoryTulmApi>(w.referenceLabs);
    w.externalLabSendLabResultEmailRepository =
        std::make_shared<ExternalLabSendLabResultEmailRepositoryTulmApi>(w.externalLabEmail);
    // The tenant cache goes to the change stream above and not to this repository.
    w.tenantRepository = std::make_shared<TenantRepositoryTulmApi>(w.tenants);
    w.notificationRepository = std::make_shared<NotificationRepositoryTulmApi>(w.notifications);
}

// Defaulted here and not in the header, because the unique_ptr can delete Wiring only where its
// full definition is known.
RepositoriesProvider::~RepositoriesProvider() = default;

// Touches nothing but the caches. Data sources, repositories and what was provided on a scope stay
// in place, so the next session goes on with the same objects and reads its entities afresh.
void RepositoriesProvider::clearEntityCaches() const
{
    m_wiring->caches.clear();
}

// Hands out shared pointers to the repositories already built and makes none, so a second scope
// would get the same instances. A scope that holds on to them keeps the repositories alive, but
// not the data sources that were passed by reference; the provider should therefore outlive the
// scope.
void RepositoriesProvider::provideTo(ProviderScope& scope) const
{
    const Wiring& w = *m_wiring;
    // The type in angle brackets is the interface that a repository is provided under, not the
    // implementing class. The list has to be kept in step with Wiring by hand: a repository that
    // is built but missing here still compiles, yet this call doesn't put it on the scope.
    scope.provide<CountryRepository>(w.countryRepository);
    scope.provide<PhoneNumberTypeRepository>(w.phoneNumberTypeRepository);
    scope.provide<EMailTypeRepository>(w.eMailTypeRepository);
    scope.provide<AnimalSpeciesRepository>(w.animalSpeciesRepository);
    scope.provide<AnimalCoatOfHairRepository>(w.animalCoatOfHairRepository);
    scope.provide<IdentificationFeatureTypeRepository>(w.identificationFeatureTypeRepository);
    scope.provide<SystemLanguageRepository>(w.systemLanguageRepository);
    scope.provide<BoxLanguageRepository>(w.boxLanguageRepository);
    scope.provide<BoxTimezoneRepository>(w.boxTimezoneRepository);
    scope.provide<TestGuideRepository>(w.testGuideRepository);
    scope.provide<ChangeStreamRepository>(w.changeStreamRepository);
    scope.provide<PatientOwnerRepository>(w.patientOwnerRepository);
    scope.provide<ElasticSearchRepository>(w.elasticSearchRepository);
    scope.provide<PatientRepository>(w.patientRepository);
    scope.provide<MovraUserRepository>(w.movraUserRepository);
    scope.provide<MedicalCareRepository>(w.medicalCareRepository);
    scope.provide<BoxRepository>(w.boxRepository);
    scope.provide<ExternalLabPdfRepository>(w.externalLabPdfRepository);
    scope.provide<LabDataRepository>(w.labDataRepository);
    scope.provide<LabDeviceRepository>(w.labDeviceRepository);
    scope.provide<ExternalLabDataRepository>(w.externalLabDataRepository);
    scope.provide<ReferenceLabRepository>(w.referenceLabRepository);
    scope.provide<ExternalLabSendLabResultEmailRepository>(w.externalLabSendLabResultEmailRepository);
    scope.provide<TenantRepository>(w.tenantRepository);
    scope.provide<NotificationRepository>(w.notificationRepository);
}

} // namespace movra
