#pragma once

#include "core/bloc/paginated_data_bloc.h"
#include "core/components/features/patient_manager/patient_manager_actions.h"
#include "core/components/use_cases/medical_case_use_case.h"
#include "core/repositories/medical_care/domain/medical_care_repository.h"
#include "core/repositories/search/domain/elastic_search_repository.h"

#include <QWidget>

#include <memory>

namespace movra {

class MovraTopBar;
template<class T>
class PaginatedList;

// The repositories the page and its entries read through.
struct PatientManagerRepositories
{
    std::shared_ptr<MedicalCareRepository> medicalCare;
    std::shared_ptr<ElasticSearchRepository> search;
    std::shared_ptr<PatientRepository> patients;
    std::shared_ptr<PatientOwnerRepository> patientOwners;
    std::shared_ptr<MovraUserRepository> users;

    // Those provided at or above `from` (not owned: the root provides them for the whole run).
    static PatientManagerRepositories provided(const QWidget* from);
};

// The four whole-list views.
class MedicalCasesLoadingView : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCasesLoadingView(QWidget* parent = nullptr);
};

class MedicalCasesErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCasesErrorView(const FailurePtr& failure, QWidget* parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};

class MedicalCasesSearchNoResultsView : public QWidget
{
    Q_OBJECT
public:
    explicit MedicalCasesSearchNoResultsView(QWidget* parent = nullptr);
};

class MedicalCasesEmptyView : public QWidget
{
    Q_OBJECT
public:
    MedicalCasesEmptyView(std::function<void()> admitPatient, QWidget* parent = nullptr);
};

// The error view's text: the message of the failure's error key, or the generic description.
QString medicalCasesErrorText(const FailurePtr& failure);

// The start page of the signed-in area: the practice's medical cases, page by page and
// searchable, one self-loading entry per case, with the action to admit a patient. A case
// this client creates is focused in the list.
class PatientManagerPage : public QWidget
{
    Q_OBJECT
public:
    // Repositories left empty are taken from those provided above `parent`. `pages` replaces
    // the paging over the repositories (tests).
    PatientManagerPage(PatientManagerActions actions, PatientManagerRepositories repositories = {},
                       QWidget* parent = nullptr, std::shared_ptr<PaginatedDataUseCase<MedicalCaseId>> pages = nullptr,
                       std::shared_ptr<AsyncDelay> searchDelay = std::make_shared<QtAsyncDelay>());
    ~PatientManagerPage() override;

    PaginatedDataBloc<MedicalCaseId>* bloc() const { return m_bloc; }
    MovraTopBar* topBar() const { return m_topBar; }
    PaginatedList<MedicalCaseId>* list() const { return m_list; }

    // Opens the medical-case dialog for a new case.
    void admitPatient() const;

private:
    void onCaseCreatedHere(const MedicalCaseId& id);

    PatientManagerActions m_actions;
    std::shared_ptr<MedicalCaseUseCase> m_caseUseCase;
    PaginatedDataBloc<MedicalCaseId>* m_bloc = nullptr;
    QWidget* m_topBarSlot = nullptr;
    MovraTopBar* m_topBar = nullptr;
    PaginatedList<MedicalCaseId>* m_list = nullptr;
};

} // namespace movra
