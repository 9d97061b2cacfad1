#pragma once

// Fixed identifiers of the fake backend's seed data, so tests and a local run can name them.
// Each service keeps its own section; add new ones at the end of yours.

namespace movra::fake::seed {

// --- Practices and branches (shared by every service) ---------------------------------------
inline constexpr const char* kPracticeStadtpark = "5e1d0a00-0000-4000-8000-000000000001";
inline constexpr const char* kPracticeHorseClinic = "5e1d0a00-0000-4000-8000-000000000002";
inline constexpr const char* kPracticeFarm = "5e1d0a00-0000-4000-8000-000000000003";
inline constexpr const char* kBranchStadtparkMain = "5e1d0b00-0000-4000-8000-000000000001";
inline constexpr const char* kBranchHorseClinicMain = "5e1d0b00-0000-4000-8000-000000000002";
inline constexpr const char* kBranchFarmMain = "5e1d0b00-0000-4000-8000-000000000003";

// --- Table names of the store, by service ----------------------------------------------------
inline constexpr const char* kCountryTable = "ReferenceDataService.countries";
inline constexpr const char* kSpeciesTable = "ReferenceDataService.species";
inline constexpr const char* kCoatTable = "ReferenceDataService.coats";
inline constexpr const char* kIdentificationTypeTable = "ReferenceDataService.identificationTypes";
inline constexpr const char* kMailTypeTable = "ReferenceDataService.mailTypes";
inline constexpr const char* kPhoneTypeTable = "ReferenceDataService.phoneTypes";
inline constexpr const char* kSystemLanguageTable = "ReferenceDataService.systemLanguages";
inline constexpr const char* kBoxLanguageTable = "ReferenceDataService.boxLanguages";
inline constexpr const char* kTimezoneTable = "ReferenceDataService.timezones";
inline constexpr const char* kTestGuideTable = "ReferenceDataService.testGuides";
// PatientOwner_PatientOwnerServiceDto rows; the owner's practice in kOwnerPracticeTable
// (a google.protobuf.StringValue with the practice id per owner).
inline constexpr const char* kPatientOwnerTable = "PatientOwnerService.owners";
inline constexpr const char* kOwnerPracticeTable = "PatientOwnerService.ownerPractice";
inline constexpr const char* kAnimalTable = "PatientService.animals";      // Animal_PatientServiceDto
inline constexpr const char* kLiveStockTable = "PatientService.liveStock"; // LiveStock_PatientServiceDto
// MedicalCase_MedicalCareServiceDto rows keyed by the case id; the search service reads them.
inline constexpr const char* kMedicalCaseTable = "MedicalCareService.medicalCases";

// --- Reference data (identifiers whose names the catalogue knows) ---------------------------
inline constexpr const char* kCountryGermany = "23bafb81-2351-478e-ac32-a825cc0beca8";
// The further countries a practice's customers come from (their names are in the catalogue); only
// the United States are divided into states.
inline constexpr const char* kCountryAustria = "13eb29b7-0470-42ab-ad9e-36e1062d8792";
inline constexpr const char* kCountrySwitzerland = "13efc14d-eaaa-40f5-82f9-b1d1f607544f";
inline constexpr const char* kCountryNetherlands = "13f98e0d-c05b-4165-a15f-59b3e5271a71";
inline constexpr const char* kCountryBelgium = "14252ac0-ad9a-453b-abc4-a922c8732a67";
inline constexpr const char* kCountryLuxembourg = "14405572-dc2f-46f0-be2e-b3494478002f";
inline constexpr const char* kCountryFrance = "1440e9a4-76b0-4b9e-9536-92706ab67fc4";
inline constexpr const char* kCountrySpain = "144d65a4-0e50-4334-9bd6-4058e92e43f1";
inline constexpr const char* kCountryItaly = "144f9269-09af-4a4c-a577-9b1e482dd0c1";
inline constexpr const char* kCountryDenmark = "1474e769-4865-46ec-814c-c6943c5aad64";
inline constexpr const char* kCountryPoland = "147922b7-3158-45a4-8e1c-7c8cfbee5061";
inline constexpr const char* kCountryCzechia = "14817cc3-e1a9-4a90-b8be-06edd2ee7a4a";
inline constexpr const char* kCountryUnitedKingdom = "14a475c4-102c-45fb-8cba-c9e87d44f2dd";
inline constexpr const char* kCountryUnitedStates = "14b0d70e-d399-4c02-a68b-a68ea08ba605";
inline constexpr const char* kStateCalifornia = "1524c0f7-69e3-413f-a371-07a28317757a";
inline constexpr const char* kSpeciesDog = "9008e7c6-e8bb-41b9-8dac-0cd0da5847cc";
inline constexpr const char* kSpeciesCat = "962cf42c-96bf-4605-9a0c-9ba6483fb647";
inline constexpr const char* kSpeciesHorse = "1c16fa3b-7af7-42a7-a4d8-7be7cb87f954";
inline constexpr const char* kSpeciesCattle = "60737cf6-93ca-4e87-ae69-f73c2319ffb0";
inline constexpr const char* kSpeciesPig = "88001b02-fad6-46c1-a819-345b21efc164";
inline constexpr const char* kSpeciesSheep = "0778312e-f432-42cc-80f2-2baa2523eef2";
inline constexpr const char* kSpeciesRabbit = "46d26b3e-04cd-4b18-abb7-08be3a0dc7d2";
inline constexpr const char* kBreedMaineCoon = "606900cc-b79b-41d4-90a2-4faffcb40400";
inline constexpr const char* kBreedKyiLeo = "231530d8-c9c6-4da9-8f81-b26d1aaca093";
inline constexpr const char* kBreedLop = "54014ffc-1e97-429d-8039-363a850f3ed7";
inline constexpr const char* kBreedMastinoNapoletano = "c30aac18-421c-44fc-8545-1409ee6d6808";
// The further breeds a practice's backend lists, with the "mixed" and "unknown" entries of each
// species (their names are in the catalogue).
inline constexpr const char* kBreedLabrador = "00034f65-d157-4bd8-9f70-62c7bc2a2d52";
inline constexpr const char* kBreedGermanShepherd = "004a2b0c-d91b-4312-b0df-b62280bba518";
inline constexpr const char* kBreedDogMixed = "016e6910-05b8-46b9-802f-40ee3a5904b4";
inline constexpr const char* kBreedDogUnknown = "01fc6d18-f70e-4a27-9b15-5b208912c182";
inline constexpr const char* kBreedEuropeanShorthair = "02bcfc41-32d8-4f7f-a6ab-51d7769587ad";
inline constexpr const char* kBreedBritishShorthair = "03517989-2b5b-4ba5-b5ca-223306df9d66";
inline constexpr const char* kBreedPersian = "041f75b4-3524-45eb-9aea-bbb9a22e4a34";
inline constexpr const char* kBreedCatMixed = "04b1b6a5-cd0f-4e56-9726-babc1d9f3d9d";
inline constexpr const char* kBreedCatUnknown = "05986ddd-e341-48eb-a074-0810e5f6fdbe";
inline constexpr const char* kBreedDwarfRabbit = "05cdb2cb-b85b-4bc7-8c36-e990247f2ba3";
inline constexpr const char* kBreedRabbitMixed = "06b85b3e-800a-42a8-b7d3-5d18b80e1760";
inline constexpr const char* kBreedRabbitUnknown = "07331033-376d-4796-be95-80b640f5a1bd";
inline constexpr const char* kBreedHanoverian = "07e95f62-8f5e-4bf6-bb01-0ef5f78b81bb";
inline constexpr const char* kBreedHaflinger = "091cb7e8-a7e2-4b12-95b6-59b9ae759c96";
inline constexpr const char* kBreedIcelandic = "09f8b81b-68a4-4b6c-9414-52ca6d325177";
inline constexpr const char* kBreedHorseMixed = "0a9d1ee2-ed27-4ff6-bb11-36ce78e4d4f3";
inline constexpr const char* kBreedHorseUnknown = "0b29c7cc-a00c-44aa-b2c9-629167b35670";
inline constexpr const char* kBreedHolstein = "0c1097db-255f-4b1f-967f-335fa2f9e459";
inline constexpr const char* kBreedFleckvieh = "0c9be457-37bb-48c2-8cf5-b23d286d826e";
inline constexpr const char* kBreedBrownSwiss = "0d514d73-5aa8-43f0-a1a8-b2a651e65283";
inline constexpr const char* kBreedCattleCross = "0eb6f054-cb60-4ae4-945e-7365f9934316";
inline constexpr const char* kBreedCattleUnknown = "0f5962fc-988e-4d05-9dd6-1ddabcaeba84";
inline constexpr const char* kBreedLandrace = "0ffcd526-2b38-45d7-8799-22cf4d158f88";
inline constexpr const char* kBreedPietrain = "106ce4fa-7b36-4863-86c7-64453affe07c";
inline constexpr const char* kBreedPigCross = "10ce5051-08a3-474e-8060-8f999cd0a9f2";
inline constexpr const char* kBreedPigUnknown = "111ffb95-01f3-4214-8541-5f324f7e08c4";
inline constexpr const char* kBreedMerino = "11d2cf34-e187-48b4-8af3-edfe2d459d0b";
inline constexpr const char* kBreedTexel = "1275dc5a-cfb1-474c-aff9-fa476014d2ce";
inline constexpr const char* kBreedSheepCross = "13185639-6eee-45da-bdcf-1705c46e8ac7";
inline constexpr const char* kBreedSheepUnknown = "13e72ed9-cb7e-4348-b0b4-4318d87f3485";
inline constexpr const char* kGenderMale = "ad8260d5-91be-4d1c-a4e6-a894dea0b438";
inline constexpr const char* kGenderFemale = "af269155-36b3-4fa0-b0ce-3a549a509f34";
inline constexpr const char* kGenderMaleNeutered = "18658079-ff47-481a-a700-b0e683608e4a";
inline constexpr const char* kGenderFemaleCastrated = "4f295595-d644-4f7d-ac0e-17801672e472";
inline constexpr const char* kGenderStallion = "608f4ac5-66e9-4485-be2b-3c1c49bfac88";
inline constexpr const char* kGenderGelding = "4d05264f-539f-4612-a6f2-f0535fbd7c8d";
inline constexpr const char* kCoatShorthair = "b5a5c7b1-4f71-4630-89b5-8bc2427b9877";
inline constexpr const char* kCoatLonghair = "2a1f8a2d-f8d8-488e-9460-63d6e7dc42e8";
inline constexpr const char* kCoatWireHair = "51f6a3fc-25cc-4d0a-a78d-55f7a9a8cbe0";
inline constexpr const char* kCoatCurly = "3ce56262-6cf2-43d8-8d50-806bcbaaba36";
inline constexpr const char* kIdentificationChip = "035d53af-6b47-4803-a783-2dc438bdc93d";
inline constexpr const char* kIdentificationPassport = "55d0d989-5380-4430-8a55-37a7ce79e932";
inline constexpr const char* kIdentificationLivestockNumber = "868f127c-631a-4a9b-a9b4-0d69580b8287";
inline constexpr const char* kMailTypePrivate = "23a79bd9-cd1b-4074-aeff-a189beddbb8d";
inline constexpr const char* kMailTypeBusiness = "4be1683f-fa52-4f7c-99c5-f11bfde7d49c";
inline constexpr const char* kPhoneTypeMobilePrivate = "d10398cc-7462-4b3e-bc98-6898acb9be3f";
inline constexpr const char* kPhoneTypeLandlinePrivate = "0a30179e-8019-4d52-b996-6b23f2d90aec";
inline constexpr const char* kPhoneTypeMobileBusiness = "2d4d4e98-ebb7-4347-910d-4a94d06397af";
inline constexpr const char* kPhoneTypeLandlineBusiness = "85cb196d-cb57-404e-a5a1-3f031072a220";
inline constexpr const char* kPhoneTypeFaxBusiness = "0d8b326c-f275-40d4-b87e-a33897d6ef61";
inline constexpr const char* kSystemLanguageGerman = "b0b81182-99e3-4cd9-aa88-51bc04a6e5f1";
inline constexpr const char* kSystemLanguageEnglish = "a48e043c-4b3e-4e81-9fb4-869bf82974b3";
inline constexpr const char* kSystemLanguageFrench = "520a7dc8-1de2-41d3-a148-4fc3b4b9abac";
inline constexpr const char* kSystemLanguageSpanish = "d5d2416c-3528-48c7-9cb0-54a046cf98f0";
inline constexpr const char* kSystemLanguageDutch = "98240284-dc0c-4372-8966-7fbf6e8f52e8";
inline constexpr const char* kBoxLanguageGerman = "e8b3000f-0b9f-4818-a990-cb0bc67692c7";
inline constexpr const char* kBoxLanguageEnglish = "f07b9fb0-fe0a-485d-a74e-31ba068ac11b";
inline constexpr const char* kBoxLanguageDutch = "e0b301be-a26b-4e69-a454-c53f2700991f";
inline constexpr const char* kBoxLanguageFrench = "1aab34a3-bda2-4e21-8a99-380d0783f4a0";
inline constexpr const char* kBoxLanguageSpanish = "87c90b86-3c93-4a27-a3f5-fe2369dc7559";
inline constexpr const char* kTimezoneMidAtlantic = "2980c84d-3850-4ab9-8055-b019a690d7f2";
inline constexpr const char* kTimezoneYangon = "c2d32648-4371-4ade-ab81-fa4398d9a2d5";
inline constexpr const char* kTimezoneBerlin = "00e237b1-cc8a-4cdb-858a-db4ba0d7d4ad";
inline constexpr const char* kTimezoneParis = "0739517a-e45f-4570-90e8-c94eb0b8d161";
inline constexpr const char* kTimezoneLondon = "1109fa07-57ee-4963-8ec8-20a74f87b423";
inline constexpr const char* kTestGuideHaematology = "7e57a000-0000-4000-8000-000000000001";
inline constexpr const char* kTestGuideThyroid = "7e57a000-0000-4000-8000-000000000002";
inline constexpr const char* kTestGuideEquineSeries = "7e57a000-0000-4000-8000-000000000003";

// --- Patient owners and patients ------------------------------------------------------------
// Practice "Stadtpark": eight customers (seven people, one company) with dogs, cats and a rabbit.
inline constexpr const char* kOwnerAnnaSchmidt = "0a1e0000-0000-4000-8000-000000000001";
inline constexpr const char* kOwnerJonasWeber = "0a1e0000-0000-4000-8000-000000000002";
inline constexpr const char* kOwnerTierheim = "0a1e0000-0000-4000-8000-000000000008"; // a company
// Practice "Horse clinic": three customers with horses.
inline constexpr const char* kOwnerReitstall = "0a1e0000-0000-4000-8000-000000000011"; // a company
// Practice "Farm": three customers, two of them with livestock populations.
inline constexpr const char* kOwnerHofBauer = "0a1e0000-0000-4000-8000-000000000021";
inline constexpr const char* kAnimalBello = "0a1f0000-0000-4000-8000-000000000001";        // dog of Anna Schmidt
inline constexpr const char* kAnimalMimi = "0a1f0000-0000-4000-8000-000000000002";         // cat of Anna Schmidt
inline constexpr const char* kLiveStockDairyHerd = "0a1f0000-0000-4000-8000-000000000101"; // of Hof Bauer
inline constexpr int kStadtparkOwnerCount = 8;
inline constexpr int kHorseClinicOwnerCount = 3;
inline constexpr int kFarmOwnerCount = 3;

// --- Users, practices, branches, notifications, boxes and lab devices ------------------------
inline constexpr const char* kUserTable = "UserService.users";               // User_UserServiceDto
inline constexpr const char* kCurrentUserTable = "UserService.currentUser";  // StringValue under "current"
inline constexpr const char* kUagAccessTable = "UserService.uagAccess";      // UagApiAccessInformation per practice
inline constexpr const char* kWebApiKeyTable = "UserService.webApiKey";      // StringValue per practice
inline constexpr const char* kTenantTable = "TenantService.tenants";         // Tenant_TenantServiceDto
inline constexpr const char* kBranchTablePrefix = "TenantService.branches."; // + practice id: Branch_TenantServiceDto
inline constexpr const char* kNotificationTable = "NotificationService.settings";   // per user id
inline constexpr const char* kDeviceTokenTable = "NotificationService.devices";     // StringValue user id per token
inline constexpr const char* kBoxTable = "BoxService.boxes";                        // Box_BoxServiceDto
inline constexpr const char* kBoxStatusTable = "BoxService.status";                 // BoxStatus_BoxServiceDto
inline constexpr const char* kBoxRemoteAccessTable = "BoxService.remoteAccess";     // BoxTeamViewer_BoxServiceDto
inline constexpr const char* kLabProfileGroupTable = "BoxService.labProfileGroups"; // LabProfileGroup_BoxServiceDto
inline constexpr const char* kLabDeviceTable = "LabDeviceService.devices";          // LabDevice_LabDeviceServiceDto
// Stadtpark has a second branch; the other practices one each.
inline constexpr const char* kBranchStadtparkNorth = "5e1d0b00-0000-4000-8000-000000000011";
// The Stadtpark team: one person per role, an open invitation and the practice system's account.
// The administrator is the user the fake backend signs in, also member of the horse clinic.
inline constexpr const char* kUserAdministrator = "05e40000-0000-4000-8000-000000000001";
inline constexpr const char* kUserVeterinarian = "05e40000-0000-4000-8000-000000000002";
inline constexpr const char* kUserEmployee = "05e40000-0000-4000-8000-000000000003";
inline constexpr const char* kUserInvited = "05e40000-0000-4000-8000-000000000004";
inline constexpr const char* kUserPracticeSystem = "05e40000-0000-4000-8000-000000000005";
inline constexpr const char* kUserHorseClinicVeterinarian = "05e40000-0000-4000-8000-000000000011";
inline constexpr const char* kUserPartnerDistributor = "05e40000-0000-4000-8000-000000000021";
inline constexpr int kStadtparkUserCount = 5;
// Boxes: two at Stadtpark (one up to date, one with an update waiting), one offline at the horse
// clinic. Serial numbers the backend has not registered yet but accepts: "QB-2026-0009xx"; such a
// new box is online (plugged in and reporting) unless it is kBoxUnregisteredOffline.
inline constexpr const char* kBoxStadtparkLab = "QB-2026-000117";
inline constexpr const char* kBoxStadtparkReception = "QB-2026-000118";
inline constexpr const char* kBoxHorseClinic = "QB-2026-000231";
inline constexpr const char* kBoxUnregistered = "QB-2026-000901";
inline constexpr const char* kBoxUnregisteredOffline = "QB-2026-000902";
inline constexpr const char* kLabDeviceChemistry = "1abd0000-0000-4000-8000-000000000001";    // com, lab box
inline constexpr const char* kLabDeviceHaematology = "1abd0000-0000-4000-8000-000000000002";  // ip, lab box
inline constexpr const char* kLabDeviceWebAnalyser = "1abd0000-0000-4000-8000-000000000003";  // http, lab box
inline constexpr const char* kLabDeviceFolderReader = "1abd0000-0000-4000-8000-000000000004"; // folder, reception box
inline constexpr const char* kLabDeviceIdexx = "1abd0000-0000-4000-8000-000000000005";        // idexx, reception box
inline constexpr const char* kLabDeviceHorseClinic = "1abd0000-0000-4000-8000-000000000006";  // ipWithoutServer
// A device type identifier names the analyser model as its maker names it; the application shows
// it as it is.
inline constexpr const char* kDeviceTypeChemistry = "Fuji FDC-NX 700";
inline constexpr const char* kDeviceTypeHaematology = "Sysmex XT-1800iV";
inline constexpr const char* kDeviceTypeReferenceLabReader = "IDEXX InterLink";
inline constexpr const char* kDeviceTypePracticeDatabase = "Microsoft SQL Server";
// Lab parameters, parameter groups and lab profiles are shown by their catalogue names, so the
// seed uses only identifiers the catalogue names, and fittingly: a parameter the catalogue has no
// name for (creatinine) is reported by the analyser without an identifier, and the haematology
// lines carry no parameter group, since the catalogue names none for haematology.
inline constexpr const char* kKivoProfileStandard =
    "b5cfadf6-fd35-4440-86f9-c3cc8fb20b60"; // "Default Profile for Laboratory Results"
// The single slide that measures ammonia: the chemistry analyser's profile and its parameter.
inline constexpr const char* kLabProfileAmmoniaSlide =
    "1bdeff0b-2b4f-4e87-9dc8-93da911b4313"; // "Individual Slide: NH3"
inline constexpr const char* kLabParameterAmmonia = kLabProfileAmmoniaSlide;
inline constexpr const char* kParameterGroupChemistry = "7e2450bd-a018-4a59-9ff9-68beb52d2ecb"; // "Clinical Chemistry"

} // namespace movra::fake::seed

// --- Medical care, lab data, reference labs and documents -----------------------------------
namespace movra::fake::seed {
// MedicalTreatment_MedicalCareServiceDto rows keyed by the treatment id (cases hold none inline).
inline constexpr const char* kMedicalTreatmentTable = "MedicalCareService.medicalTreatments";
// ParameterConfiguration_LabDataServiceDto rows keyed by the lab parameter id.
inline constexpr const char* kParameterConfigurationTable = "LabDataService.parameterConfigurations";
// Bello (dog of Anna Schmidt): three treatments over three dates, a critical ammonia value.
inline constexpr const char* kCaseBelloCheckUp = "0c0a0000-0000-4000-8000-000000000001";
inline constexpr const char* kTreatmentBelloChemistry = "0c0b0000-0000-4000-8000-000000000001"; // in-house, with result
inline constexpr const char* kTreatmentBelloReferenceLab =
    "0c0b0000-0000-4000-8000-000000000002"; // reference lab, with result
inline constexpr const char* kTreatmentBelloHematology =
    "0c0b0000-0000-4000-8000-000000000003"; // in-house, with result
// Mimi (cat of Anna Schmidt): a checked-out case with one order still waiting for its result.
inline constexpr const char* kCaseMimiCheckedOut = "0c0a0000-0000-4000-8000-000000000002";
inline constexpr const char* kTreatmentMimiPending = "0c0b0000-0000-4000-8000-000000000004";
// Lab results that arrived without a patient.
inline constexpr const char* kCaseUnassigned = "0c0a0000-0000-4000-8000-000000000003";
inline constexpr const char* kTreatmentUnassigned = "0c0b0000-0000-4000-8000-000000000005";
// The dairy herd of Hof Bauer (a livestock population), practice "Farm".
inline constexpr const char* kCaseDairyHerd = "0c0a0000-0000-4000-8000-000000000004";
// Lab parameters of the seed results besides ammonia (kLabParameterAmmonia and
// kParameterGroupChemistry above); the veterinarian is kUserVeterinarian.
inline constexpr const char* kLabParameterHaemoglobin = "2b1053c7-951f-4aff-84f8-6928ef56d3e3"; // "Haemoglobin"
inline constexpr const char* kLabParameterPlatelets = "a2668986-5c78-484e-9afc-229f959c6f68";   // "Platelets (number)"
// The reference lab and the practice's account there.
inline constexpr const char* kReferenceLabVetLab = "0c0e0000-0000-4000-8000-000000000001";
inline constexpr const char* kReferenceLabClientNumber = "100234";
// The lab's species and breed lists are shown by their catalogue names; the catalogue names
// "Dog", "Cat" and "Kyi Leo" once, so the lab's entries share the practice's identifiers.
inline constexpr const char* kReferenceLabSpeciesDog = kSpeciesDog;
inline constexpr const char* kReferenceLabSpeciesCat = kSpeciesCat;
inline constexpr const char* kReferenceLabBreedKyiLeo = kBreedKyiLeo; // Bello's breed
} // namespace movra::fake::seed
