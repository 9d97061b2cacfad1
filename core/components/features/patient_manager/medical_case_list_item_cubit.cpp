/*
 * Keeps the state of one medical case in the list and works out the status colour and the two
 * buttons its tile offers. init() reads the case; a successful result passes through
 * medicalCaseListEntryConfiguration(), which builds on highestTreatmentState(), before it becomes
 * the next state. refresh() turns change events into a new read or a deleted mark. Status and
 * actions are stored beside the case they were derived from, so the three change together.
 */
#include "core/components/features/patient_manager/medical_case_list_item_cubit.h"

#include "tulm_api/failures/unknown_failure.h"

namespace movra {

namespace {

// Equal when both are absent, or both present and equal by value.
template<class T>
bool sameValue(const std::shared_ptr<const T>& lhs, const std::shared_ptr<const T>& rhs)
{
    if (lhs == rhs) {
        return true;
    }
    if (!lhs || !rhs) {
        return false;
    }
    return *lhs == *rhs;
}

} // namespace

// Not a plain maximum: one treatment that has not started outweighs any number of completed ones,
// whatever their order. For example, completed, notStarted, completed gives notStarted, while
// completed, proceeding gives completed. If all treatments are proceeding or partially completed,
// the result is empty, just as for a case without treatments.
std::optional<MedicalTreatmentProgressState> highestTreatmentState(const MedicalCase& medicalCase)
{
    if (medicalCase.state == MedicalCaseStatus::checkedOut || medicalCase.medicalTreatmentsWithoutChilds.isEmpty()) {
        return std::nullopt;
    }
    std::optional<MedicalTreatmentProgressState> highest;
    for (const MedicalTreatment& treatment : medicalCase.medicalTreatmentsWithoutChilds) {
        switch (treatment.progressState) {
        case MedicalTreatmentProgressState::completed:
            // An optional that is still empty compares unequal to notStarted, so the first
            // completed treatment passes too; once notStarted is set, it stays.
            if (highest != MedicalTreatmentProgressState::notStarted) {
                highest = MedicalTreatmentProgressState::completed;
            }
            break;
        case MedicalTreatmentProgressState::notStarted: highest = MedicalTreatmentProgressState::notStarted; break;
        case MedicalTreatmentProgressState::proceeding:
        case MedicalTreatmentProgressState::partialCompleted: break;
        }
    }
    return highest;
}

// Unread treatments set the warning status in every branch, but change the buttons only when the
// highest state is completed. For example, two completed treatments with one unread give warning,
// openDetails and createLabOrder; with both read they give standard, checkOut and openDetails.
MedicalCaseListEntryConfiguration medicalCaseListEntryConfiguration(const MedicalCase& medicalCase)
{
    using Action = MedicalCaseListItemAction;
    bool hasUnread = false;
    for (const MedicalTreatment& treatment : medicalCase.medicalTreatmentsWithoutChilds) {
        hasUnread = hasUnread || treatment.unread;
    }
    MedicalCaseListEntryConfiguration configuration;
    configuration.status = hasUnread ? MovraTileStatus::warning : MovraTileStatus::standard;
    const auto highest = highestTreatmentState(medicalCase);
    if (highest == MedicalTreatmentProgressState::notStarted) {
        configuration.primaryAction = Action::openDetails;
        configuration.secondaryAction = Action::createLabOrder;
    } else if (highest == MedicalTreatmentProgressState::completed) {
        configuration.primaryAction = hasUnread ? Action::openDetails : Action::checkOut;
        configuration.secondaryAction = hasUnread ? Action::createLabOrder : Action::openDetails;
    } else if (medicalCase.state == MedicalCaseStatus::checkedOut) {
        // The highest state is empty for a checked-out case, so it lands here even if all its
        // treatments are completed, and is not offered checkOut again.
        configuration.primaryAction = Action::openDetails;
        configuration.secondaryAction = Action::none;
    } else {
        // Left for this branch are cases not checked out that have no treatments, or whose
        // treatments are all proceeding or partially completed.
        configuration.primaryAction = Action::createLabOrder;
        configuration.secondaryAction = Action::deleteCase;
    }
    return configuration;
}

// Loading is set before any read has begun, and hasContent() is false because case, status and
// actions are still empty.
MedicalCaseListItemState MedicalCaseListItemState::initial()
{
    MedicalCaseListItemState state;
    state.isLoading = true;
    return state;
}

bool MedicalCaseListItemState::operator==(const MedicalCaseListItemState& other) const
{
    // The people are compared by content, since two reads may deliver separate objects holding the
    // same data. A field added to the state must be added here as well, or states that differ just
    // in it count as equal.
    return KivoCubitBaseState::operator==(other) && medicalCase == other.medicalCase &&
           sameValue(patient, other.patient) && sameValue(patientOwner, other.patientOwner) &&
           sameValue(veterinarian, other.veterinarian) && status == other.status &&
           primaryAction == other.primaryAction && secondaryAction == other.secondaryAction &&
           isDeleted == other.isDeleted;
}

MedicalCaseListItemCubit::MedicalCaseListItemCubit(MedicalCaseId id, std::shared_ptr<MedicalCaseUseCase> useCase,
                                                   QObject* parent)
    : KivoCubitBase<MedicalCaseListItemState>(MedicalCaseListItemState::initial(), parent)
    , m_id(std::move(id))
    , m_useCase(std::move(useCase))
{
}

QCoro::Task<> MedicalCaseListItemCubit::init()
{
    if (!m_useCase) {
        MedicalCaseListItemState failed;
        failed.failure = makeFailure<UnknownFailure>(UnknownFailure::kCode,
                                                     QStringLiteral("Unknown failure: no medical-case use case"));
        emitState(std::move(failed));
        co_return;
    }
    MedicalCaseListItemState loading = state();
    loading.isLoading = true;
    // Local copies live in the coroutine's frame, so the read lambda can refer to them for as long
    // as the co_await below is suspended.
    const auto useCase = m_useCase;
    const MedicalCaseId id = m_id;
    co_await load(
        std::move(loading), [&] { return useCase->readMedicalCase(id); },
        [this](const Result<MedicalCaseRecord>& result) {
            if (result.isFailure()) {
                // Built from an empty state, not from the current one: after a failed re-read the
                // earlier case, people and actions are gone and hasContent() is false.
                MedicalCaseListItemState failed;
                failed.failure = result.failure();
                return failed;
            }
            const MedicalCaseRecord& record = result.data();
            const MedicalCaseListEntryConfiguration configuration =
                medicalCaseListEntryConfiguration(record.medicalCase);
            MedicalCaseListItemState loaded = state();
            // The copied state may still carry the failure of an earlier read, so it is cleared
            // explicitly.
            loaded.failure = nullptr;
            loaded.isLoading = false;
            loaded.medicalCase = record.medicalCase;
            loaded.patient = record.patient;
            loaded.patientOwner = record.patientOwner;
            loaded.veterinarian = record.veterinarian;
            loaded.status = configuration.status;
            loaded.primaryAction = configuration.primaryAction;
            loaded.secondaryAction = configuration.secondaryAction;
            return loaded;
        });
}

void MedicalCaseListItemCubit::refresh(const ChangeEvent& event)
{
    switch (event.changeType()) {
    case ChangeType::created:
    // refresh() does not wait for the read; it returns while the detached task may still be
    // running.
    case ChangeType::updated: detach(init()); break;
    case ChangeType::deleted: {
        // A read still running must not bring the case back.
        supersedeLoad();
        MedicalCaseListItemState deleted = state();
        deleted.isDeleted = true;
        deleted.isLoading = false;
        emitState(deleted);
        break;
    }
    case ChangeType::streamConnected:
    case ChangeType::unknown: break;
    }
}

} // namespace movra
