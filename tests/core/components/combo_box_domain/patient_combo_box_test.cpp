/*
 * Checks the path from customers and their animals to grouped combo box options, first in the use
 * case, then in the cubit that loads one patient, then in the widget with its dialogs. Store wires
 * three fakes over a small fixed set of customers and animals, including one animal that cannot be
 * read. The tests change the fakes' public data between steps, and the fakes look at it when they
 * are called, so the next request sees the change. The widget test replaces the dialogs with
 * lambdas whose answers are also changed on the way.
 */
#include "core/components/combo_box_domain/patient_combo_box.h"
#include "core/components/combo_box_domain/patient_combo_box_use_case.h"
#include "kivo_localization/l10n.h"
#include "testing/fakes/fake_elastic_search_repository.h"
#include "testing/fakes/fake_patient_owner_repository.h"
#include "testing/fakes/fake_patient_repository.h"

#include <QCoreApplication>
#include "tulm_api/failures/unknown_failure.h"

#include <QMap>

#include <gtest/gtest.h>

namespace movra {
namespace {

FailurePtr failure(const char* what)
{
    return std::make_shared<UnknownFailure>(500, QString::fromLatin1(what));
}

PatientPtr animal(const char* id, const char* owner, const char* name)
{
    PatientFields fields;
    fields.id = PatientId(QString::fromLatin1(id));
    fields.patientOwnerId = PatientOwnerId(QString::fromLatin1(owner));
    fields.name = QString::fromLatin1(name);
    return std::make_shared<Animal>(fields, AnimalFields{});
}

// The id doubles as the last name. Only the animals' ids are stored here; the animals themselves
// come from FakePatients, so an owner can name one that does not exist.
PatientOwnerPtr owner(const char* id, QStringList animals)
{
    PatientOwnerFields fields;
    fields.id = PatientOwnerId(QString::fromLatin1(id));
    fields.lastName = QString::fromLatin1(id);
    for (const QString& a : animals) {
        fields.animalIds.append(TypedAnimalId(a, false));
    }
    return std::make_shared<PatientOwnerPerson>(fields);
}

// Stored customers, listed in one page of `pageIds`.
class FakeOwners final : public testing::InMemoryPatientOwnerRepository
{
public:
    FakeOwners()
    {
        // The requested page and page size are echoed back, but the ids are the whole of `pageIds`
        // whatever page is asked for. The lambda captures `this`, so the object must stay at its
        // address; Store keeps it behind a shared_ptr.
        onReadAllIds.answersWith([this](int page, int pageSize) {
            PatientOwnerPage result{{}, page, pageSize};
            for (const QString& id : pageIds) {
                result.ids.append(PatientOwnerId(id));
            }
            return Result<PatientOwnerPage>::success(result);
        });
    }

    QStringList pageIds;
};

// Animals read from `patients`.
class FakePatients final : public testing::FakePatientRepository
{
public:
    FakePatients()
    {
        onRead.answersWith([this](const TypedAnimalId& id) {
            // An id that is not in the map fails, which is how "gone" becomes an unreadable
            // animal.
            if (!patients.contains(id.value())) {
                return Result<PatientPtr>::failure(failure("patient"));
            }
            return Result<PatientPtr>::success(patients.value(id.value()));
        });
    }

    QMap<QString, PatientPtr> patients;
};

// A customer search that always finds o3.
class FakeSearch final : public testing::FakeElasticSearchRepository
{
public:
    FakeSearch()
    {
        // Page and query do not affect the answer, so a test learns what was asked only from the
        // recorded calls.
        onSearchPatientOwner.answersWith([](int page, int pageSize, const QString&) {
            return Result<PatientOwnerPage>::success(
                PatientOwnerPage{{PatientOwnerId(QStringLiteral("o3"))}, page, pageSize});
        });
    }
};

struct Store
{
    std::shared_ptr<FakeOwners> owners = std::make_shared<FakeOwners>();
    std::shared_ptr<FakePatients> patients = std::make_shared<FakePatients>();
    std::shared_ptr<FakeSearch> search = std::make_shared<FakeSearch>();

    // Each owner covers one case: o1 has two readable animals, o2 has p3 and the unreadable
    // "gone", and o3 has none. Adding "gone" to the patients would remove the incomplete owner
    // that the use case test needs.
    Store()
    {
        owners->store(owner("o1", {QStringLiteral("p1"), QStringLiteral("p2")}));
        owners->store(owner("o2", {QStringLiteral("p3"), QStringLiteral("gone")}));
        owners->store(owner("o3", {}));
        patients->patients.insert(QStringLiteral("p1"), animal("p1", "o1", "Bella"));
        patients->patients.insert(QStringLiteral("p2"), animal("p2", "o1", "Rex"));
        patients->patients.insert(QStringLiteral("p3"), animal("p3", "o2", "Tom"));
    }
};

TEST(PatientComboBoxUseCase, OwnersHeadTheirAnimalsAndIncompleteOwnersAreLeftOut)
{
    Store s;
    PatientComboBoxUseCase useCase(s.owners, s.search, s.patients);
    s.owners->pageIds = {QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")};
    const auto page = QCoro::waitFor(useCase.get(10, 2));
    // get takes the page size first and the page second, while the repository gets them the other
    // way round: get(10, 2) arrives as {2, 10}.
    EXPECT_EQ(s.owners->onReadAllIds.calls(), (std::vector<std::tuple<int, int>>{{2, 10}}));
    ASSERT_TRUE(page.isSuccess());
    const auto& groups = page.data();
    // Of o1, o2 and o3 only o2 drops out, even though its p3 could be read. The remaining groups
    // keep the order of the ids, so index 1 is o3.
    ASSERT_EQ(groups.size(), 2) << "o2's animal 'gone' cannot be read: o2 is left out without a failure";
    EXPECT_EQ((*groups[0].parent)->id(), PatientOwnerId(QStringLiteral("o1")));
    ASSERT_EQ(groups[0].options.size(), 2);
    EXPECT_EQ(groups[0].options[0].label, QStringLiteral("Bella"));
    EXPECT_EQ(groups[0].options[1].label, QStringLiteral("Rex"));
    EXPECT_EQ((*groups[1].parent)->id(), PatientOwnerId(QStringLiteral("o3")));
    EXPECT_TRUE(groups[1].options.isEmpty()) << "an owner without animals is a group without options";

    const auto found = QCoro::waitFor(useCase.search(10, 1, QStringLiteral("Mül")));
    // The text reaches the search unchanged, umlaut included, again with the page ahead of the
    // page size.
    EXPECT_EQ(s.search->onSearchPatientOwner.calls(),
              (std::vector<std::tuple<int, int, QString>>{{1, 10, QStringLiteral("Mül")}}));
    ASSERT_EQ(found.data().size(), 1);

    // "missing" is not a stored owner, so here the owner read itself fails. Unlike an unreadable
    // animal, which only costs its owner a place in the list, this fails the page although o1 and
    // o3 are readable.
    s.owners->pageIds = {QStringLiteral("o1"), QStringLiteral("missing"), QStringLiteral("o3")};
    EXPECT_TRUE(QCoro::waitFor(useCase.get(10, 1)).isFailure()) << "one owner read failure fails the page";
}

TEST(GetNewPatientCubit, LoadsPatientAndOwnerKeepsTheSelectionOnFailureAndFollowsChanges)
{
    Store s;
    GetNewPatientCubit cubit(s.owners, s.patients);
    QList<bool> loading;
    // Keeps one loading flag for each state the cubit reports. The list is compared right after
    // the first load, because later loads go on appending to it.
    cubit.subscribe(nullptr, [&](const auto&, const auto& current) { loading.append(current.isLoading); });

    QCoro::waitFor(cubit.loadPatient(TypedAnimalId(QStringLiteral("p1"), false)));
    ASSERT_TRUE(cubit.state().selectedPatient.has_value());
    EXPECT_EQ(cubit.state().selectedPatient->label, QStringLiteral("Bella"));
    EXPECT_EQ((*cubit.state().selectedPatient->parent)->id(), PatientOwnerId(QStringLiteral("o1")));
    // A load shows as exactly two states, one while loading and one with the result; a further
    // state in between would break this.
    EXPECT_EQ(loading, (QList<bool>{true, false}));

    // "gone" has no entry in the patients, so the read fails after p1 was selected; the failure is
    // set next to the old selection instead of replacing it.
    QCoro::waitFor(cubit.loadPatient(TypedAnimalId(QStringLiteral("gone"), false)));
    EXPECT_TRUE(cubit.state().failure);
    EXPECT_EQ(cubit.state().selectedPatient->label, QStringLiteral("Bella")) << "a failure keeps the selection";
    QCoro::waitFor(cubit.resetFailure());
    EXPECT_FALSE(cubit.state().failure);

    // Another client renames the held patient: it is read again.
    s.patients->patients.insert(QStringLiteral("p1"), animal("p1", "o1", "Bella II"));
    // Builds a change made by another client, with only the animal id and the kind of change
    // varying.
    const auto event = [](const char* id, ChangeType type) {
        return ChangeEvent::of(TypedAnimalId(QString::fromLatin1(id), false), type, QString(), ChangedBy::otherClient,
                               DateTime(), StreamType::patientOwner);
    };
    // The store already holds "Bella II" at this point, so a wrongly triggered read of p1 would
    // show up in the label. The first event names another animal and the second is a deletion, and
    // neither may cause that read.
    QCoro::waitFor(cubit.onChangeEvent(event("p2", ChangeType::updated)));
    QCoro::waitFor(cubit.onChangeEvent(event("p1", ChangeType::deleted)));
    EXPECT_EQ(cubit.state().selectedPatient->label, QStringLiteral("Bella")) << "other patients and deletions: nothing";
    QCoro::waitFor(cubit.onChangeEvent(event("p1", ChangeType::updated)));
    EXPECT_EQ(cubit.state().selectedPatient->label, QStringLiteral("Bella II"));

    // Loading without an id is the way to clear the selection.
    QCoro::waitFor(cubit.loadPatient(std::nullopt));
    EXPECT_FALSE(cubit.state().selectedPatient.has_value());
}

TEST(PatientComboBox, ACreatedAnimalIsSelectedAndReportedOnceAndACancelledDialogReportsNothing)
{
    L10n::load(u"en");
    Store s;
    s.owners->pageIds = {QStringLiteral("o1")};
    QList<std::optional<PatientComboBoxSelectedOption>> reported;
    // Answer of the animal dialog, captured by reference. It first names p2, which the store knows
    // as "Rex", and is emptied later to act as a cancelled dialog.
    QList<TypedAnimalId> nextCreated{TypedAnimalId(QStringLiteral("p2"), false)};
    QStringList dialogs;
    PatientComboBoxParams params;
    params.owners = s.owners;
    params.patients = s.patients;
    params.search = s.search;
    params.onChanged = [&](const auto& selection) { reported.append(selection); };
    params.addAnimal = [&](PatientOwnerId owner) -> QCoro::Task<QList<TypedAnimalId>> {
        dialogs.append(QStringLiteral("animal for ") + owner.value());
        co_return nextCreated;
    };
    std::optional<PatientOwnerId> nextOwner;
    params.addOwner = [&]() -> QCoro::Task<std::optional<PatientOwnerId>> {
        dialogs.append(QStringLiteral("owner"));
        co_return nextOwner;
    };
    // Declared after the lists and answers that the lambdas capture, so the window and the box it
    // owns are destroyed before them.
    QWidget window;
    window.resize(1400, 900);
    auto* box = new PatientComboBox(params, &window);
    window.show();
    QCoreApplication::processEvents();

    ASSERT_TRUE(box->comboBox()->params().optionAction.has_value());
    // Presses the action shown with an owner's group, passing o1 as the list would. It opens the
    // animal dialog for that owner without asking for a customer first.
    box->comboBox()->params().optionAction->press(s.owners->owners.value(QStringLiteral("o1")));
    // The press does not hand back a task to wait for, so the event loop has to run before the
    // dialogs and reports are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("animal for o1")});
    ASSERT_EQ(reported.size(), 1);
    ASSERT_TRUE(reported[0].has_value());
    EXPECT_EQ(reported[0]->label, QStringLiteral("Rex"));
    EXPECT_EQ((*reported[0]->parent)->id(), PatientOwnerId(QStringLiteral("o1")));
    EXPECT_TRUE(box->comboBox()->viewConfig().isEnabled);
    QCoreApplication::processEvents();
    // The selected option is compared with the reported one as a whole, so the label, value and
    // parent cannot drift apart.
    EXPECT_EQ(box->comboBox()->cubit().state().selectedOption, reported[0]) << "the combo box shows the new animal";

    // A new customer whose animal dialog is cancelled: no selection, nothing reported.
    nextOwner = PatientOwnerId(QStringLiteral("o3"));
    // With an empty list the owner dialog still yields o3, but the animal dialog creates nothing.
    nextCreated.clear();
    QCoro::waitFor(box->addOwnerAndAnimal());
    // The first entry comes from the button press above and is skipped. The order of the rest
    // matters: the customer must exist before an animal can be added for it.
    EXPECT_EQ(dialogs.mid(1), (QStringList{QStringLiteral("owner"), QStringLiteral("animal for o3")}));
    EXPECT_FALSE(box->cubit().state().selectedPatient.has_value());
    // Still the single report for "Rex": the selection is cleared without telling the caller.
    EXPECT_EQ(reported.size(), 1);
}

} // namespace
} // namespace movra
