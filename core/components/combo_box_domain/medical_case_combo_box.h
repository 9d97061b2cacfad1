#pragma once

#include "core/bloc/kivo_cubit_base.h"
#include "core/components/combo_box/movra_combo_box.h"
#include "core/components/combo_box_domain/medical_case_combo_box_use_case.h"
#include "core/repositories/user/domain/movra_user_repository.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

struct GetMedicalCasesState : KivoCubitBaseState
{
    std::optional<MedicalCaseWithResponsibleUser> initialOption;

    bool operator==(const GetMedicalCasesState& other) const
    {
        return KivoCubitBaseState::operator==(other) && initialOption == other.initialOption;
    }
};

// Holds the case the medical-case combo box is given, or the case read after one was created.
class GetMedicalCasesCubit final : public KivoCubitBase<GetMedicalCasesState>
{
public:
    using ReadCase = std::function<QCoro::Task<Result<MedicalCase>>(MedicalCaseId)>;
    using ReadUser = std::function<QCoro::Task<Result<std::shared_ptr<const MovraUserHuman>>>(UserId)>;

    GetMedicalCasesCubit(ReadCase readCase, ReadUser readUser, QObject* parent = nullptr);
    static GetMedicalCasesCubit* over(std::shared_ptr<MedicalCareRepository> medicalCare,
                                      std::shared_ptr<MovraUserRepository> users, QObject* parent = nullptr);

    void updateInitialOption(std::optional<MedicalCaseWithResponsibleUser> option);
    // Reads the case and then its veterinarian; none clears. A failure keeps the option.
    QCoro::Task<> loadInitialOption(std::optional<MedicalCaseId> id);

private:
    QCoro::Task<> readInitialOption(LoadRun run, std::optional<MedicalCaseId> id);
    ReadCase m_readCase;
    ReadUser m_readUser;
};

// The option row has the same name as the patient manager's entry for a case, so it lives in a
// namespace of its own.
namespace medical_case_combo_box {

// One case row: the veterinarian's initials, the reason over the veterinarian's name, and the
// check-out time of a checked-out case or else the case's date.
class MedicalCaseListItem : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCaseListItem(const MedicalCaseWithResponsibleUser& value, QWidget* parent = nullptr);
};

} // namespace medical_case_combo_box

struct MedicalCaseComboBoxParams
{
    std::function<void(const std::optional<MedicalCaseWithResponsibleUser>&)> onChanged;
    QString label;
    std::optional<MedicalCaseWithResponsibleUser> initialOption;
    bool isEnabled = true;
    PatientPtr patient;
    PatientOwnerPtr patientOwner;
    std::shared_ptr<MedicalCaseComboBoxUseCase> useCase;
    GetMedicalCasesCubit::ReadCase readCase;
    GetMedicalCasesCubit::ReadUser readUser;
    // Opens the medical-case dialog for the customer and patient: the saved case, if any.
    std::function<QCoro::Task<std::optional<MedicalCaseId>>(PatientOwnerId, TypedAnimalId)> createCase;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Chooses one case of a patient; its footer entry creates a case, which becomes the choice.
class MedicalCaseComboBox : public QWidget
{
    Q_OBJECT
public:
    using Inner = MovraComboBox<MovraComboBoxNoParent, MedicalCaseWithResponsibleUser>;

    explicit MedicalCaseComboBox(MedicalCaseComboBoxParams params, QWidget* parent = nullptr);
    ~MedicalCaseComboBox() override;

    GetMedicalCasesCubit& cubit() const { return *m_cubit; }
    Inner* comboBox() const { return m_combo; }
    // The footer entry's flow; nothing without both customer and patient.
    QCoro::Task<> createCase();

private:
    Inner::Params comboParams(const GetMedicalCasesState& state);

    MedicalCaseComboBoxParams m_params;
    GetMedicalCasesCubit* m_cubit = nullptr;
    Inner* m_combo = nullptr;
};

} // namespace movra
