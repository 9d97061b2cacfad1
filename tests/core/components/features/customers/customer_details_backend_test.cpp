// The customer page against the seeded fake backend over loopback TLS, through the real
// repositories and data sources: a page that closes ends the reads it started.

#include "core/components/features/customers/customer_details_page.h"
#include "core/repositories/cache/microsecond_clock.h"
#include "core/repositories/patient/data/patient_repository_tulm_api.h"
#include "core/repositories/patient_owner/data/patient_owner_repository_tulm_api.h"
#include "kivo_localization/l10n.h"
#include "testing/tulm_fake_store/seed_ids.h"
#include "tests/core/common/recording_log.h"
#include "tests/core/components/features/customers/customer_test_data.h"
#include "tests/core/repositories/medical_care/seeded_backend.h"
#include "tulm_api/data_sources/tulm_data_sources.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace movra {
namespace {

using testing::waitUntil;

class CustomerDetailsBackendTest : public testing::SeededBackendTest
{
protected:
    void SetUp() override
    {
        SeededBackendTest::SetUp();
        L10n::load(u"en");
    }

    std::unique_ptr<CustomerDetailsPage> openPage(const char* ownerId)
    {
        CustomersNavigation navigation;
        navigation.treatmentsPage = [](const PatientOwnerPtr&, const PatientPtr&, QWidget* parent) {
            return new QWidget(parent);
        };
        auto page = std::make_unique<CustomerDetailsPage>(PatientOwnerId(QString::fromLatin1(ownerId)), std::nullopt,
                                                          CustomersDependencies{owners, patients, search, &changes},
                                                          navigation);
        page->resize(1200, 800);
        page->show();
        return page;
    }

    static int visibleWindows()
    {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            count += widget->isVisible() ? 1 : 0;
        }
        return count;
    }

    const std::shared_ptr<SystemMicrosecondClock> clock = std::make_shared<SystemMicrosecondClock>();
    const PatientOwnerDataSourceTulmApi ownerSource{config()};
    const PatientDataSourceTulmApi patientSource{config()};
    const std::shared_ptr<CacheDataSourceInMemory<PatientOwner>> ownerCache =
        std::make_shared<CacheDataSourceInMemory<PatientOwner>>(clock);
    const std::shared_ptr<CacheDataSourceInMemory<Patient>> patientCache =
        std::make_shared<CacheDataSourceInMemory<Patient>>(clock);
    const std::shared_ptr<PatientOwnerRepositoryTulmApi> owners =
        std::make_shared<PatientOwnerRepositoryTulmApi>(ownerSource, ownerCache);
    const std::shared_ptr<PatientRepositoryTulmApi> patients =
        std::make_shared<PatientRepositoryTulmApi>(patientSource, patientCache);
    const std::shared_ptr<testing_customers::ScriptedSearch> search =
        std::make_shared<testing_customers::ScriptedSearch>();
    testing::TestChangeStream changes;
};

// Held first the customer's read (the page's first call), then the reads of the customer's animals
// (started once the customer has come): the page closes while the read is held, the backend sees
// it cancelled, and its answer reaches nothing: no cache, no error in the log, no error box.
TEST_F(CustomerDetailsBackendTest, ClosingThePageWhileItsReadIsHeldCancelsTheRead)
{
    const std::string kReadOwner = "/PatientOwnerService/ReadPatientOwner";
    const std::string kReadAnimal = "/PatientService/ReadAnimal";

    // While the page stays open the same reads answer and the customer is shown.
    std::size_t animalReads = 0;
    {
        auto page = openPage(fake::seed::kOwnerAnnaSchmidt);
        ASSERT_TRUE(waitUntil([&] { return page->findChild<CustomerDetailsLoaded*>() != nullptr; }));
        animalReads = backend->calls(kReadAnimal).size();
        ASSERT_GE(animalReads, 2u);
        ownerCache->clearCache();
        patientCache->clearCache();
    }

    for (const std::string& held : {kReadOwner, kReadAnimal}) {
        SCOPED_TRACE(held);
        ::movra::testing::ScopedRecordingLog log;
        backend->clearCalls();
        backend->hold(held);
        auto page = openPage(fake::seed::kOwnerAnnaSchmidt);
        const int reads = held == kReadOwner ? 1 : int(animalReads);
        ASSERT_TRUE(waitUntil([&] { return backend->heldCount() == reads; }));
        page.reset();
        EXPECT_TRUE(waitUntil([&] { return backend->cancelledCount(held) == reads && backend->heldCount() == 0; }));
        backend->release(held);
        // Every cancelled answer has come back to its repository, which took it for no fault.
        const auto cancelledSeen = [&] {
            return std::count_if(log.records().begin(), log.records().end(), [](const DeveloperLogRecord& record) {
                const auto failure = std::dynamic_pointer_cast<const Failure>(record.error);
                return record.level == severity(LogLevel::debug) && failure && failure->code() == 1;
            });
        };
        EXPECT_TRUE(waitUntil([&] { return cancelledSeen() == reads; }));
        QCoreApplication::processEvents();
        const bool ownerCached = ownerCache->getItem(QString::fromLatin1(fake::seed::kOwnerAnnaSchmidt)) != nullptr;
        EXPECT_EQ(ownerCached, held != kReadOwner);
        EXPECT_EQ(patientCache->getItem(QString::fromLatin1(fake::seed::kAnimalBello)), nullptr);
        for (const DeveloperLogRecord& record : log.records()) {
            EXPECT_LT(record.level, severity(LogLevel::error)) << record.message.toStdString();
        }
        EXPECT_EQ(visibleWindows(), 0);
        ownerCache->clearCache();
    }
}

} // namespace
} // namespace movra
