/*
 * Supplies customers with their animals as groups of a combo box, and keeps the chosen patient as
 * the state of a cubit. get and search differ only in where the page of owner ids comes from;
 * ownersWithPatients then reads the owners and their animals for both. The cubit changes its
 * selection either directly through setSelectedPatient or through loadPatient, which reads the
 * animal and then its owner. onChangeEvent uses the same load to refresh the held patient.
 */
#include "core/components/combo_box_domain/patient_combo_box_use_case.h"

#include <stdexcept>
#include <vector>

namespace movra {

PatientComboBoxOption patientComboBoxOption(const PatientPtr& patient)
{
    // A null patient gives an option with an empty label.
    return {patient ? patient->name() : QString(), patient};
}

PatientComboBoxSelectedOption patientComboBoxSelectedOption(const PatientPtr& patient, const PatientOwnerPtr& owner)
{
    return {patient ? patient->name() : QString(), patient, owner};
}

PatientComboBoxUseCase::PatientComboBoxUseCase(std::shared_ptr<const PatientOwnerRepository> owners,
                                               std::shared_ptr<const ElasticSearchRepository> search,
                                               std::shared_ptr<const PatientRepository> patients)
    : m_owners(std::move(owners))
    , m_search(std::move(search))
    , m_patients(std::move(patients))
{
}

QCoro::Task<Result<PatientComboBoxUseCase::Groups>> PatientComboBoxUseCase::get(int limit, int page)
{
    // The repositories are copied into locals before the first await, and ownersWithPatients is
    // given those copies, so a pending page does not need this object any more.
    const auto owners = m_owners;
    const auto patients = m_patients;
    auto ids = co_await owners->readAllIds(page, limit);
    // A failed id read is not checked here; ownersWithPatients returns it unchanged, for get as
    // well as for search.
    co_return co_await ownersWithPatients(owners, patients, std::move(ids));
}

QCoro::Task<Result<PatientComboBoxUseCase::Groups>> PatientComboBoxUseCase::search(int limit, int page, QString query)
{
    const auto owners = m_owners;
    const auto patients = m_patients;
    const auto searchRepository = m_search;
    auto ids = co_await searchRepository->searchPatientOwner(page, limit, std::move(query));
    co_return co_await ownersWithPatients(owners, patients, std::move(ids));
}

QCoro::Task<Result<PatientComboBoxUseCase::Groups>> PatientComboBoxUseCase::ownersWithPatients(
    std::shared_ptr<const PatientOwnerRepository> owners, std::shared_ptr<const PatientRepository> patients,
    Result<PatientOwnerPage> ids)
{
    if (ids.isFailure()) {
        co_return Result<Groups>::failure(ids.failure());
    }
    // Every owner read starts at once (tasks run eagerly); answers are taken in page order.
    std::vector<QCoro::Task<Result<PatientOwnerPtr>>> ownerReads;
    for (const PatientOwnerId& id : ids.data().ids) {
        ownerReads.push_back(owners->read(id));
    }
    std::vector<Result<PatientOwnerPtr>> ownerAnswers;
    for (auto& read : ownerReads) {
        ownerAnswers.push_back(co_await std::move(read));
    }
    Groups groups;
    for (const Result<PatientOwnerPtr>& answer : ownerAnswers) {
        // A failed owner read fails the whole page, while a failed animal read further down only
        // costs its own owner. All owner reads have been awaited by now, so returning early leaves
        // none running.
        if (answer.isFailure()) {
            co_return Result<Groups>::failure(answer.failure());
        }
        const PatientOwnerPtr owner = answer.data();
        if (!owner) {
            continue;
        }
        // The animals of one owner are read at the same time, but the owners are worked through
        // one after the other.
        std::vector<QCoro::Task<Result<PatientPtr>>> patientReads;
        for (const TypedAnimalId& id : owner->animalIds()) {
            patientReads.push_back(patients->read(id));
        }
        PatientComboBoxGroup group{owner, std::nullopt, {}};
        // An owner is shown with all its animals or not at all: if one of three reads fails, the
        // two gathered options are dropped with the group. An owner without animals stays complete
        // and is listed without options, so that an animal can still be added to it.
        bool complete = true;
        for (auto& read : patientReads) {
            const Result<PatientPtr> patient = co_await std::move(read);
            if (patient.isFailure() || !patient.data()) {
                complete = false;
                continue; // the rest are still awaited, so no read outlives this page
            }
            group.options.append(patientComboBoxOption(patient.data()));
        }
        if (complete) {
            groups.append(std::move(group));
        }
    }
    co_return Result<Groups>::success(groups);
}

QCoro::Task<Result<PaginatedData<PatientComboBoxGroup>>> PatientComboBoxUseCase::getPageForElement(PatientComboBoxGroup,
                                                                                                   int)
{
    // The co_return below is never reached, but it makes this function a coroutine: the exception
    // is kept in the task and thrown when the caller awaits it, not at the call.
    throw std::logic_error("PatientComboBoxUseCase has no page for an element");
    co_return Result<PaginatedData<PatientComboBoxGroup>>::success({});
}

GetNewPatientCubit::GetNewPatientCubit(std::shared_ptr<const PatientOwnerRepository> owners,
                                       std::shared_ptr<const PatientRepository> patients, QObject* parent)
    : KivoCubitBase(GetNewPatientState{}, parent)
    , m_owners(std::move(owners))
    , m_patients(std::move(patients))
{
}

void GetNewPatientCubit::setSelectedPatient(std::optional<PatientComboBoxSelectedOption> option)
{
    // Starts from a copy of the current state, so that the loading flag and the rest are kept and
    // only the selection changes.
    GetNewPatientState next = state();
    next.selectedPatient = std::move(option);
    emitState(std::move(next));
}

namespace {

// One chain, so that the owner's read, begun once the animal has answered, is the load's own.
QCoro::Task<Result<PatientComboBoxSelectedOption>> readSelectedPatient(
    std::shared_ptr<const PatientOwnerRepository> owners, std::shared_ptr<const PatientRepository> patients,
    TypedAnimalId id)
{
    const Result<PatientPtr> patient = co_await patients->read(id);
    if (patient.isFailure()) {
        co_return Result<PatientComboBoxSelectedOption>::failure(patient.failure());
    }
    // The owner's id is known only from the animal, so the two reads cannot run side by side.
    const Result<PatientOwnerPtr> owner = co_await owners->read(patient.data()->patientOwnerId());
    if (owner.isFailure()) {
        co_return Result<PatientComboBoxSelectedOption>::failure(owner.failure());
    }
    co_return Result<PatientComboBoxSelectedOption>::success(
        patientComboBoxSelectedOption(patient.data(), owner.data()));
}

} // namespace

QCoro::Task<> GetNewPatientCubit::loadPatient(std::optional<TypedAnimalId> id)
{
    // No id means no patient: the selection is cleared without any read.
    if (!id) {
        setSelectedPatient(std::nullopt);
        co_return;
    }
    // The reader captures by reference. That holds because id lives in this coroutine's frame,
    // which lasts until the await is over.
    co_await loadInto(
        [&] { return readSelectedPatient(m_owners, m_patients, *id); },
        [](GetNewPatientState& next, const PatientComboBoxSelectedOption& loaded) { next.selectedPatient = loaded; });
}

QCoro::Task<> GetNewPatientCubit::onChangeEvent(const ChangeEvent& event)
{
    // Refers into the current state, so it must not be used after loadPatient, which replaces that
    // state.
    const auto& held = state().selectedPatient;
    if (!held || !held->value) {
        co_return;
    }
    const ChangeEventFilter ofHeld = ChangeEventFilter::forEntity(held->value->typedAnimalId());
    // Only creation and update of the held animal lead to a reload; events for other animals or of
    // other kinds leave the selection alone.
    if (ofHeld.withChange(ChangeType::created).matches(event) ||
        ofHeld.withChange(ChangeType::updated).matches(event)) {
        co_await loadPatient(*event.idAs<TypedAnimalId>());
    }
}

} // namespace movra
