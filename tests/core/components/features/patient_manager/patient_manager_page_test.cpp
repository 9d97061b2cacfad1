/*
 * Runs the real page against fakes: PageFixture builds a PatientManagerPage with its page source,
 * search delay and repositories replaced, and the tests click, publish changes or add events to
 * the page's bloc. FakePages supplies the identifiers, while each entry reads its own case from
 * FakeCare, so a test that needs loaded entries has to fill both. The outcome is read from the
 * bloc's state, from the name of the shown content, or from the calls the fakes recorded.
 */
#include "core/components/features/patient_manager/medical_case_list_item.h"
#include "core/components/features/patient_manager/patient_manager_page.h"
#include "core/components/paged_list/paginated_list.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/scaffold/movra_app_scaffold.h"
#include "fake_case_repositories.h"
#include "kivo_localization/l10n.h"

#include <QTest>

#include <gtest/gtest.h>


// QtTest's own waiting checks only return from the test when they fail; these fail it.
#define WAIT_TRUE(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition
#define WAIT_EQ(actual, expected)                                                                                      \
    ASSERT_TRUE(QTest::qWaitFor([&] { return (actual) == (expected); }, 20000)) << #actual " == " #expected

namespace movra {
namespace {

using namespace testing_cases;

// Pages of case identifiers; a search answers the identifiers whose value contains the text.
class FakePages final : public PaginatedDataUseCase<MedicalCaseId>
{
public:
    QList<MedicalCaseId> all;
    // While this is set, get() and search() answer with it instead of a page; null means success.
    FailurePtr failure;
    QStringList searches;
    QList<MedicalCaseId> focusRequests;

    QCoro::Task<Result<QList<MedicalCaseId>>> get(int limit, int page) override { co_return slice(all, limit, page); }
    QCoro::Task<Result<QList<MedicalCaseId>>> search(int limit, int page, QString query) override
    {
        searches.append(query);
        QList<MedicalCaseId> hits;
        for (const auto& id : all) {
            if (id.value().contains(query)) {
                hits.append(id);
            }
        }
        co_return slice(hits, limit, page);
    }
    QCoro::Task<Result<PaginatedData<MedicalCaseId>>> getPageForElement(MedicalCaseId element, int limit) override
    {
        focusRequests.append(element);
        const int index = int(all.indexOf(element));
        // Pages count from 1. With a limit of 100, index 120 gives 120 / 100 + 1 = 2, and index 99
        // still gives 1. An identifier that is not in the list falls back to page 1.
        const int page = index < 0 ? 1 : index / limit + 1;
        const auto pageResult = slice(all, limit, page);
        co_return Result<PaginatedData<MedicalCaseId>>::success({page, pageResult.data()});
    }

private:
    Result<QList<MedicalCaseId>> slice(const QList<MedicalCaseId>& from, int limit, int page) const
    {
        if (failure) {
            return Result<QList<MedicalCaseId>>::failure(failure);
        }
        // mid() shortens the last page and is empty beyond the end: of 150 identifiers at 100 a
        // page, page 2 starts at index 100 and holds 50, and page 3 holds none.
        return Result<QList<MedicalCaseId>>::success(from.mid((page - 1) * limit, limit));
    }
};

// Lets the search's wait end at once.
class NoDelay final : public AsyncDelay
{
public:
    QCoro::Task<> wait(std::chrono::milliseconds) override { co_return; }
};

// The built page refers back to this fixture through pushDialog and the change stream, so the page
// must be destroyed first; the tests declare it after the fixture. Stores that influence the first
// load are filled before build().
struct PageFixture
{
    std::shared_ptr<FakeCare> care = std::make_shared<FakeCare>();
    std::shared_ptr<FakePages> pages = std::make_shared<FakePages>();
    testing::TestChangeStream changes;
    QList<std::pair<QString, PatientManagerActions::Query>> dialogs;

    PageFixture() { L10n::load(u"en"); }

    std::unique_ptr<PatientManagerPage> build()
    {
        PatientManagerActions actions;
        actions.pushDialog = [this](const QString& name,
                                    const PatientManagerActions::Query& query) -> QCoro::Task<QVariant> {
            dialogs.append({name, query});
            co_return QVariant();
        };
        actions.changeStream = &changes;
        PatientManagerRepositories repositories;
        repositories.medicalCare = care;
        repositories.patients = std::make_shared<FakePatients>();
        repositories.patientOwners = std::make_shared<FakeOwners>();
        repositories.users = std::make_shared<FakeUsers>();
        auto page =
            std::make_unique<PatientManagerPage>(actions, repositories, nullptr, pages, std::make_shared<NoDelay>());
        // At this width the entries use their wide arrangement, at 800 they do not; the size class
        // test moves between the two.
        page->resize(1300, 900);
        page->show();
        return page;
    }
};

QString contentName(const PatientManagerPage& page)
{
    // Gives an empty string while there is no content widget, so a test can start polling directly
    // after build().
    return page.list()->content() ? page.list()->content()->objectName() : QString();
}

TEST(PatientManagerPageTest, EmptyPracticeShowsTheEmptyViewWhoseButtonAdmitsAPatient)
{
    PageFixture f;
    auto page = f.build();
    WAIT_EQ(contentName(*page), QStringLiteral("medicalCasesEmptyView"));
    auto* button = page->findChild<MovraButton*>(QStringLiteral("medicalCasesEmptyAdmitButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(f.dialogs.size(), 1);
    EXPECT_EQ(f.dialogs[0].first, QStringLiteral("createEditMedicalCase"));
    // The whole query is compared, so a medicalCaseId in it would fail: admitting a patient starts
    // without an existing case.
    EXPECT_EQ(f.dialogs[0].second,
              (PatientManagerActions::Query{{"readOnlyMode", "false"}, {"externalPmsMode", "none"}}));

    // The top bar's button does the same.
    ASSERT_NE(page->topBar()->actionButton(), nullptr);
    QTest::mouseClick(page->topBar()->actionButton(), Qt::LeftButton);
    ASSERT_EQ(f.dialogs.size(), 2);
    EXPECT_EQ(f.dialogs[1], f.dialogs[0]);
}

TEST(PatientManagerPageTest, SearchWithoutHitsShowsNoResultsAndClearingListsAllAgain)
{
    PageFixture f;
    f.pages->all = {MedicalCaseId("c-1"), MedicalCaseId("c-2")};
    auto page = f.build();
    WAIT_EQ(page->bloc()->state().results.size(), 2);
    WAIT_TRUE(page->list()->contentKind() == PaginatedListContent::list);

    // Neither c-1 nor c-2 contains this text, so the search succeeds with an empty page. That has
    // to lead to a view of its own, not to the empty view or the error view.
    page->bloc()->add(PaginatedSearchEvent{QStringLiteral("zzz")});
    WAIT_EQ(contentName(*page), QStringLiteral("medicalCasesSearchNoResultsView"));
    EXPECT_EQ(f.pages->searches, QStringList{"zzz"});
    // The same text again asks nothing.
    page->bloc()->add(PaginatedSearchEvent{QStringLiteral("zzz")});
    QTest::qWait(20);
    EXPECT_EQ(f.pages->searches, QStringList{"zzz"});

    // An empty text ends the search: the query is cleared and both identifiers are listed again.
    page->bloc()->add(PaginatedSearchEvent{QString()});
    WAIT_EQ(page->bloc()->state().results.size(), 2);
    EXPECT_TRUE(page->bloc()->state().query.isEmpty());
}

TEST(PatientManagerPageTest, FailedLoadShowsTheFailuresOwnTextOrTheGenericOne)
{
    // The expected texts are looked up before a PageFixture exists, so the language has to be
    // loaded here already.
    L10n::load(u"en");
    const QString generic = L10n::message(Failure::defaultErrorCode());
    // Two missing texts would be equal to each other, so the comparisons below mean something only
    // if the texts exist. The last check adds that the failure's own text differs from the generic
    // one.
    ASSERT_FALSE(generic.isEmpty());
    EXPECT_EQ(medicalCasesErrorText(makeFailure<UnknownFailure>(500, "x")), generic);
    EXPECT_EQ(medicalCasesErrorText(nullptr), generic);
    const QString ownKey = QStringLiteral("error_StandardNotFound");
    ASSERT_FALSE(L10n::message(ownKey).isEmpty());
    EXPECT_EQ(medicalCasesErrorText(makeFailure<GrpcFailure>(5, QStringLiteral("x"), ownKey)), L10n::message(ownKey));
    EXPECT_NE(L10n::message(ownKey), generic);

    PageFixture f;
    // Set before build(), because the page asks for its first page without further prompting.
    f.pages->failure = makeFailure<UnknownFailure>(500, QStringLiteral("down"));
    auto page = f.build();
    WAIT_EQ(contentName(*page), QStringLiteral("medicalCasesErrorView"));
    auto* view = page->findChild<MedicalCasesErrorView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), generic);
}

TEST(PatientManagerPageTest, OnlyACaseCreatedByThisClientIsFocused)
{
    PageFixture f;
    // 150 identifiers are more than the 100 loaded at first, so c-120 is not in the list yet and
    // focusing it needs another page.
    for (int i = 0; i < 150; ++i) {
        f.pages->all.append(MedicalCaseId(QStringLiteral("c-%1").arg(i)));
    }
    auto page = f.build();
    WAIT_EQ(page->bloc()->state().results.size(), 100);

    // Each of these three events misses one condition: the first comes from another client, the
    // second is an update, and the third carries an owner's identifier.
    f.changes.publish(MedicalCaseId("c-120"), ChangeType::created, ChangedBy::otherClient);
    f.changes.publish(MedicalCaseId("c-121"), ChangeType::updated, ChangedBy::thisClient);
    f.changes.publish(PatientOwnerId("c-122"), ChangeType::created, ChangedBy::thisClient);
    QTest::qWait(20);
    EXPECT_TRUE(f.pages->focusRequests.isEmpty());

    f.changes.publish(MedicalCaseId("c-120"), ChangeType::created, ChangedBy::thisClient);
    WAIT_EQ(page->bloc()->state().focusedResult, std::optional<MedicalCaseId>(MedicalCaseId("c-120")));
    // Index 120 lies on page 2 at 100 a page, and the loaded range now begins there instead of at
    // page 1.
    EXPECT_EQ(page->bloc()->state().firstPageLoaded, 2);
    EXPECT_EQ(f.pages->focusRequests, QList<MedicalCaseId>{MedicalCaseId("c-120")});
}

TEST(PatientManagerPageTest, EntriesAreSelfLoadingListItems)
{
    PageFixture f;
    f.pages->all = {MedicalCaseId("c-1")};
    f.care->cases.insert("c-1", Result<MedicalCase>::success(assignedCase("c-1")));
    auto page = f.build();
    WAIT_TRUE(page->findChild<MedicalCaseListItemLoaded*>() != nullptr);
    EXPECT_GE(f.care->reads(), 1);
    // Leaving the page closes its holder.
    auto* bloc = page->bloc();
    // The QPointer turns null if the page takes its bloc along. The raw pointer is followed just
    // when the guard is still set, so either outcome can be checked without touching a destroyed
    // object.
    QPointer<QObject> guard(bloc);
    page.reset();
    EXPECT_TRUE(!guard || bloc->isClosed());
}

// Every entry follows the window across the size classes, however many entries there are and
// whichever of them rebuilds first: each one lays out in the arrangement of the current width.
TEST(PatientManagerPageTest, EveryEntryFollowsTheWindowAcrossTheSizeClasses)
{
    PageFixture f;
    for (const char* id : {"c-1", "c-2", "c-3", "c-4"}) {
        f.pages->all.append(MedicalCaseId(QString::fromLatin1(id)));
        f.care->cases.insert(id, Result<MedicalCase>::success(assignedCase(id)));
    }
    auto page = f.build();
    const auto largeRows = [&page] {
        int large = 0;
        for (auto* entry : page->findChildren<MedicalCaseListItemLoaded*>()) {
            auto* vet = entry->findChild<QWidget*>(QStringLiteral("medicalCaseVeterinarian"));
            // The wide arrangement gives the veterinarian's bar its own fixed width.
            large += vet != nullptr && vet->isVisibleTo(page.get()) && vet->maximumWidth() == vet->minimumWidth();
        }
        return large;
    };
    const auto visibleEntries = [&page] {
        int shown = 0;
        for (auto* entry : page->findChildren<MedicalCaseListItemLoaded*>()) {
            shown += entry->isVisibleTo(page.get());
        }
        return shown;
    };
    // All four entries must be there first; otherwise the check for 0 wide rows would pass on a
    // page that has loaded nothing.
    WAIT_EQ(visibleEntries(), 4);
    // Repeating the change shows that the same entries can go back and forth, not just leave their
    // first arrangement once.
    for (int round = 0; round < 3; ++round) {
        page->resize(800, 900);
        QCoreApplication::processEvents();
        WAIT_EQ(largeRows(), 0);
        page->resize(1300, 900);
        // The size class is known at once: no waiting for a later resize to catch up.
        QCoreApplication::processEvents();
        EXPECT_EQ(largeRows(), 4) << "round " << round;
    }
}

} // namespace
} // namespace movra
