/*
 * Checks how medical cases become combo box options and how a case made in a dialog ends up
 * selected. Backend stands in for the data source: it hands three callbacks to the use case, logs
 * the open and search requests in `calls`, and answers case reads from `records`. The first test
 * drives the use case directly and compares the options with that log. The second drives the
 * widget, with lambdas in place of the dialog and the reads, and counts what reaches `onChanged`.
 * Coroutines are run to their end with QCoro::waitFor, so the checks that follow see finished
 * work.
 */
#include "core/components/combo_box_domain/medical_case_combo_box.h"
#include "core/components/combo_box_domain/medical_case_combo_box_use_case.h"
#include "kivo_localization/l10n.h"

#include <QCoreApplication>
#include "tulm_api/failures/unknown_failure.h"

#include <QMap>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The user id is fixed to "v1", the same id that the created case names as its veterinarian in the
// widget test.
std::shared_ptr<const MovraUserHuman> vet(const char* title, const char* first, const char* last)
{
    HumanUserData data;
    data.title = QString::fromLatin1(title);
    data.firstName = QString::fromLatin1(first);
    data.lastName = QString::fromLatin1(last);
    return std::make_shared<MovraUserHuman>(UniqueId(QStringLiteral("b")), UserId(QStringLiteral("v1")), QString(),
                                            data, LegalData{});
}

// A null user stands for a case without a veterinarian; the use case test relies on that to have
// "c2" dropped.
MedicalCaseRecord record(const char* id, const char* reason, std::shared_ptr<const MovraUserHuman> user)
{
    MedicalCaseRecord r;
    r.medicalCase.id = MedicalCaseId(QString::fromLatin1(id));
    r.medicalCase.reason = QString::fromLatin1(reason);
    r.veterinarian = std::move(user);
    return r;
}

// The callbacks capture `this`, so a Backend has to outlive the use cases it hands out. They read
// `records` when called, which lets a test fill the map before or after it builds the use case.
struct Backend
{
    QMap<QString, MedicalCaseRecord> records;
    QStringList calls;

    std::shared_ptr<MedicalCaseComboBoxUseCase> useCase(std::optional<PatientId> patient)
    {
        return std::make_shared<MedicalCaseComboBoxUseCase>(
            [this](int page, int limit, PatientId p) -> QCoro::Task<Result<QList<MedicalCaseId>>> {
                // The log puts the page before the limit, while the use case's get takes the limit
                // first: get(10, 1) for p1 is logged as "open 1/10 p1".
                calls.append(QStringLiteral("open %1/%2 %3").arg(page).arg(limit).arg(p.value()));
                co_return Result<QList<MedicalCaseId>>::success({MedicalCaseId(QStringLiteral("c1")),
                                                                 MedicalCaseId(QStringLiteral("c2")),
                                                                 MedicalCaseId(QStringLiteral("c3"))});
            },
            [this](int page, int limit, PatientId p, QString query) -> QCoro::Task<Result<MedicalCasePage>> {
                // Patient and query are filled in by one arg call, so a percent sign in the query
                // text is not taken for another placeholder.
                calls.append(QStringLiteral("search %1/%2 %3 %4").arg(page).arg(limit).arg(p.value(), query));
                // "bad" is in no test's records, so reading it fails. That makes a search return
                // one readable case and one that breaks the page.
                co_return Result<MedicalCasePage>::success(MedicalCasePage{
                    {MedicalCaseId(QStringLiteral("c1")), MedicalCaseId(QStringLiteral("bad"))}, page, limit});
            },
            [this](MedicalCaseId id) -> QCoro::Task<Result<MedicalCaseRecord>> {
                // An unknown id gives a failure instead of an empty record, because QMap::value
                // would otherwise return a default-built one that looks like a success.
                if (!records.contains(id.value())) {
                    co_return Result<MedicalCaseRecord>::failure(
                        std::make_shared<UnknownFailure>(500, QStringLiteral("case")));
                }
                co_return Result<MedicalCaseRecord>::success(records.value(id.value()));
            },
            std::move(patient));
    }
};

TEST(MedicalCaseComboBoxUseCase, OpenCasesWithTheirVetsUnassignedLeftOutAndOneFailureFailsThePage)
{
    Backend backend;
    backend.records.insert(QStringLiteral("c1"), record("c1", "Lameness", vet("Dr.", "Eva", "Weber")));
    backend.records.insert(QStringLiteral("c2"), record("c2", "Unassigned", nullptr));
    backend.records.insert(QStringLiteral("c3"), record("c3", "Cough", vet("", "Tom", "Berg")));
    const auto useCase = backend.useCase(PatientId(QStringLiteral("p1")));

    const auto page = QCoro::waitFor(useCase->get(10, 1));
    EXPECT_EQ(backend.calls, QStringList{QStringLiteral("open 1/10 p1")});
    ASSERT_TRUE(page.isSuccess());
    // Three ids come back and c2 has no veterinarian, so one group with two options is left. The
    // sizes are asserted first because the indexing below would be out of range otherwise.
    ASSERT_EQ(page.data().size(), 1);
    const auto& options = page.data()[0].options;
    ASSERT_EQ(options.size(), 2) << "the unassigned case never appears";
    EXPECT_EQ(options[0].label, QStringLiteral("Lameness, Dr. Eva Weber"));
    EXPECT_EQ(options[1].label, QStringLiteral("Cough, Tom Berg"));
    // Rebuilding an option from its value has to give the same label as the one in the list, so a
    // selected case reads the same in both places.
    EXPECT_EQ(medicalCaseComboBoxSelectedOption(options[0].value).label, options[0].label);

    EXPECT_TRUE(QCoro::waitFor(useCase->search(10, 1, QStringLiteral("x"))).isFailure())
        << "one failing case read fails the whole page";
    EXPECT_EQ(backend.calls.last(), QStringLiteral("search 1/10 p1 x"));

    // Without a patient neither callback may run: the log stays at the two entries from the get
    // and the search above.
    const auto none = backend.useCase(std::nullopt);
    EXPECT_TRUE(QCoro::waitFor(none->get(10, 1)).data().isEmpty()) << "without a patient the list is empty";
    EXPECT_EQ(backend.calls.size(), 2);
}

TEST(MedicalCaseComboBox, ACreatedCaseIsSelectedAndReportedOnceAndAnUnsavedDialogClearsSilently)
{
    L10n::load(u"en");
    Backend backend;
    const auto eva = vet("Dr.", "Eva", "Weber");
    MedicalCase created;
    created.id = MedicalCaseId(QStringLiteral("new"));
    created.reason = QStringLiteral("Fever");
    created.veterinarianId = UserId(QStringLiteral("v1"));
    QList<std::optional<MedicalCaseWithResponsibleUser>> reported;
    // The dialog lambda captures this by reference, so resetting it later turns the same dialog
    // into one that is closed without saving.
    std::optional<MedicalCaseId> dialogAnswer = created.id;
    QStringList dialogs;

    MedicalCaseComboBoxParams params;
    params.label = QStringLiteral("Case");
    params.onChanged = [&](const auto& value) { reported.append(value); };
    params.useCase = backend.useCase(PatientId(QStringLiteral("p1")));
    params.readCase = [&](MedicalCaseId) -> QCoro::Task<Result<MedicalCase>> {
        co_return Result<MedicalCase>::success(created);
    };
    params.readUser = [&](UserId) -> QCoro::Task<Result<std::shared_ptr<const MovraUserHuman>>> {
        co_return Result<std::shared_ptr<const MovraUserHuman>>::success(eva);
    };
    params.createCase = [&](PatientOwnerId owner, TypedAnimalId patient) -> QCoro::Task<std::optional<MedicalCaseId>> {
        dialogs.append(owner.value() + u'/' + patient.value());
        co_return dialogAnswer;
    };
    {
        // Neither patient nor owner is set in the params yet, so createCase has to return before
        // it asks for a dialog.
        MedicalCaseComboBox withoutPatient(params);
        QCoro::waitFor(withoutPatient.createCase());
        EXPECT_TRUE(dialogs.isEmpty()) << "no dialog without customer and patient";
    }
    PatientFields pf;
    pf.id = PatientId(QStringLiteral("p1"));
    params.patient = std::make_shared<Animal>(pf, AnimalFields{});
    PatientOwnerFields of;
    of.id = PatientOwnerId(QStringLiteral("o1"));
    params.patientOwner = std::make_shared<PatientOwnerPerson>(of);
    MedicalCaseComboBox box(params);
    QCoro::waitFor(box.createCase());
    // Runs what createCase left in the event queue before the report and the combo box state are
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("o1/p1")});
    ASSERT_EQ(reported.size(), 1);
    ASSERT_TRUE(reported[0].has_value());
    EXPECT_EQ(reported[0]->medicalCase.id, created.id);
    // The label joins the reason from `readCase` with the name from `readUser`, so it shows that
    // both reads went into the option.
    EXPECT_EQ(box.comboBox()->cubit().state().selectedOption->label, QStringLiteral("Fever, Dr. Eva Weber"));

    // From here the dialog answers with no id. The earlier selection is cleared, yet the report
    // count stays at one, so clearing goes without a call to `onChanged`.
    dialogAnswer.reset();
    QCoro::waitFor(box.createCase());
    EXPECT_FALSE(box.cubit().state().initialOption.has_value());
    EXPECT_EQ(reported.size(), 1);
}

} // namespace
} // namespace movra
