#pragma once

#include <QPointer>
#include <QWidget>

#include "core/components/combo_box/movra_simple_combo_box.h"
#include "core/components/features/lab_orders/external_lab_profile_edit_cubit.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"

#include <functional>
#include <memory>

namespace movra {

class MovraTextFormField;
class ResponsibleUserComboBox;
class TestGuideComboBox;

// A reference-lab account: the lab's name with its initials and the practice's client number.
class ReferenceLabDetails : public QWidget
{
    Q_OBJECT
public:
    explicit ReferenceLabDetails(const ReferenceLabClient& client, QWidget* parent = nullptr);
};

// What the test-guide field needs beyond the state.
struct ExternalLabTestGuideServices
{
    std::shared_ptr<const ElasticSearchRepository> search;
    std::shared_ptr<const TestGuideRepository> testGuides;
    std::function<void(const TestGuideId&)> onInfo;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// The fields of a reference-lab order. Read-only (an existing order) leaves only the
// description editable. Every change goes to the state holder.
class ExternalLabProfileEditForm : public QWidget
{
    Q_OBJECT
public:
    ExternalLabProfileEditForm(ExternalLabProfileEditFormCubit& cubit, bool readOnly,
                               ExternalLabTestGuideServices services, QWidget* parent = nullptr);

    void update(const ExternalLabProfileEditFormState& previous, const ExternalLabProfileEditFormState& current);

private:
    void buildOrderPart(const ExternalLabProfileEditFormState& state);
    void buildBreed(const ExternalLabProfileEditFormState& state);
    MovraSimpleComboBoxParams<ReferenceLabSpecies> speciesParams(const ExternalLabProfileEditFormState& state);

    ExternalLabProfileEditFormCubit& m_cubit;
    bool m_readOnly;
    ExternalLabTestGuideServices m_services;
    QPointer<MovraTextFormField> m_reason;
    QPointer<ResponsibleUserComboBox> m_responsible;
    QWidget* m_orderPart = nullptr;
    QPointer<QWidget> m_orderFields;
    QPointer<MovraTextFormField> m_barcode;
    QPointer<MovraTextFormField> m_date;
    QPointer<MovraTextFormField> m_time;
    QPointer<QWidget> m_breedHolder;
    QPointer<QWidget> m_breed;
    QPointer<TestGuideComboBox> m_testGuides;
    QPointer<MovraTextFormField> m_notes;
};

} // namespace movra
