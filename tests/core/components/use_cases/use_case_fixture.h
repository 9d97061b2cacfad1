/*
 * Gives the use-case tests a ready set of repositories over one seeded backend, along with the
 * means to disturb it. A test reads through the repositories, changes rows directly in the store
 * beneath them, or scripts a path to fail. Caches sit between the two, so a row already read has
 * to be cleared from them before a change or a failure becomes visible. Scripts are undone after
 * each test.
 */
#pragma once

// The seeded fake backend with every repository the use cases join, built over it.

#include "core/repositories/medical_care/data/medical_care_repository_tulm_api.h"
#include "core/repositories/patient/data/patient_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "core/repositories/test_guide/data/test_guide_repository_tulm_api.h"
#include "core/repositories/user/data/movra_user_repository_tulm_api.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"
#include "tulm_api/data_sources/reference_data_sources.h"
#include "tulm_api/proto/medical_care.pb.h"

namespace movra::testing {

namespace seed = fake::seed;

// Seed ids are plain ASCII, so the Latin-1 conversion keeps them unchanged.
inline QString id(const char* text)
{
    return QString::fromLatin1(text);
}

// Members are built in the order they are declared: the clock before the caches, and the sources
// and caches before the repositories that receive them. Moving one above what it uses would hand
// over an object not yet built.
class UseCaseTest : public SeededBackendTest
{
protected:
    // One clock for the three caches and the test-guide repository, starting at a fixed moment so
    // that results do not depend on the day of the run.
    std::shared_ptr<ManualMicrosecondClock> clock =
        std::make_shared<ManualMicrosecondClock>(DateTime::utc(2026, 4, 1, 12, 30, 0, 250));
    PatientDataSourceTulmApi patientSource{config()};
    PatientOwnerDataSourceTulmApi ownerSource{config()};
    TestGuideDataSourceTulmApi testGuideSource{config()};
    // The caches are kept as members next to their repositories so that clearCaches can reach
    // them.
    std::shared_ptr<MedicalCareRepositoryTulmApi::CaseCache> caseCache =
        std::make_shared<MedicalCareRepositoryTulmApi::CaseCache>(clock);
    std::shared_ptr<CacheDataSourceInMemory<Patient>> patientCache =
        std::make_shared<CacheDataSourceInMemory<Patient>>(clock);
    std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> ownerCache =
        std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock);
    std::shared_ptr<MedicalCareRepositoryTulmApi> medicalCare = std::make_shared<MedicalCareRepositoryTulmApi>(
        std::make_shared<MedicalCareDataSourceTulmApi>(config()), caseCache);
    std::shared_ptr<PatientRepositoryTulmApi> patients =
        std::make_shared<PatientRepositoryTulmApi>(patientSource, patientCache);
    std::shared_ptr<PatientOwnerRepositoryTulmApi> owners =
        std::make_shared<PatientOwnerRepositoryTulmApi>(ownerSource, ownerCache);
    std::shared_ptr<MovraUserRepositoryTulmApi> users =
        std::make_shared<MovraUserRepositoryTulmApi>(std::make_shared<UserDataSourceTulmApi>(config()));
    std::shared_ptr<TestGuideRepositoryTulmApi> testGuides =
        std::make_shared<TestGuideRepositoryTulmApi>(testGuideSource, clock);

    // Covers cases, patients and owners. Whatever the user and test-guide repositories hold is
    // left alone.
    void clearCaches()
    {
        caseCache->clearCache();
        patientCache->clearCache();
        ownerCache->clearCache();
    }
    // Changes one stored case row before the test reads it.
    void editCase(const char* caseId, const std::function<void(MedicalCase_MedicalCareServiceDto&)>& edit)
    {
        auto row = store->get<MedicalCase_MedicalCareServiceDto>(seed::kMedicalCaseTable, caseId);
        // ASSERT in a helper leaves only the helper. With an unknown id the calling test goes on
        // with the row unchanged.
        ASSERT_TRUE(row.has_value());
        edit(*row);
        store->put(seed::kMedicalCaseTable, caseId, *row);
    }
    // Works on a copy of the row, which takes effect only when it is put back. The change bypasses
    // the repositories, so it must come before the read or be followed by clearing the caches.
    void editTreatment(const char* treatmentId,
                       const std::function<void(MedicalTreatment_MedicalCareServiceDto&)>& edit)
    {
        auto row = store->get<MedicalTreatment_MedicalCareServiceDto>(seed::kMedicalTreatmentTable, treatmentId);
        ASSERT_TRUE(row.has_value());
        edit(*row);
        store->put(seed::kMedicalTreatmentTable, treatmentId, *row);
    }
    // Every later call of `path` fails with this status.
    void failAll(const std::string& path, grpc::StatusCode code = grpc::StatusCode::UNAVAILABLE)
    {
        backend->script(path, fake::FakeReply::failure(code, "scripted failure"));
        // Remembered so that it can be undone. Scripting one path twice does no harm, as it is
        // then just reset twice.
        m_scripted.push_back(path);
    }
    // The backend outlives the test: its scripts must not leak into the next one.
    void clearScripts()
    {
        for (const std::string& path : m_scripted) {
            // An empty list of replies removes the script, and the path answers from the store
            // again.
            backend->script(path, std::vector<fake::FakeReply>{});
        }
        m_scripted.clear();
    }
    // Runs even when an ASSERT has ended the test early.
    void TearDown() override { clearScripts(); }
    std::size_t calls(const std::string& path) const { return callCount(path); }

private:
    std::vector<std::string> m_scripted;
};

// Paths have the gRPC form "/Service/Method" and must match the called method exactly. Being
// inline, they are one object across all test files that include them.
inline const std::string kReadCase = "/MedicalCareService/ReadMedicalCase";
inline const std::string kUpdateCase = "/MedicalCareService/UpdateMedicalCase";
inline const std::string kReadTreatment = "/MedicalCareService/ReadMedicalTreatment";
inline const std::string kReadAnimal = "/PatientService/ReadAnimal";
inline const std::string kReadOwner = "/PatientOwnerService/ReadPatientOwner";
inline const std::string kReadUser = "/UserService/ReadUser";
inline const std::string kReadTestGuide = "/ReferenceDataService/ReadTestGuide";

} // namespace movra::testing
