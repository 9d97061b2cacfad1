#pragma once

#include "core/components/combo_box/movra_multi_select_combo_box.h"
#include "core/repositories/box/domain/box_repository.h"
#include "core/repositories/lab_profile/domain/lab_profile.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace movra {

using LabProfileComboBoxOption = MovraComboBoxOption<LabProfile>;
using LabProfileComboBoxGroup = MovraComboBoxOptionParent<LabProfileGroup, LabProfile>;
using LabProfileComboBoxSelectedOption = MovraComboBoxSelectedOption<LabProfileGroup, LabProfile>;

namespace lab_profile_groups {

// Standard groups (every type but `single`) first, then the single groups; both in input order.
std::pair<QList<LabProfileGroup>, QList<LabProfileGroup>> split(const QList<LabProfileGroup>& groups);
// Standard groups by the translated name of their maker profile (code unit by code unit), each
// with its profiles by sort key, highest first; then the single groups as they came.
QList<LabProfileGroup> sorted(QList<LabProfileGroup> groups);
// The groups whose name matches the query whole, then the standard groups reduced to their
// matching profiles, then the single groups reduced likewise; each part sorted. Matching is
// case-insensitive containment.
QList<LabProfileGroup> filtered(const QList<LabProfileGroup>& groups, const QString& query);
QList<LabProfileComboBoxGroup> toOptions(const QList<LabProfileGroup>& groups);
// The group a chosen profile is listed under when it was not chosen from the list.
LabProfileGroup groupOf(const LabProfile& profile);

} // namespace lab_profile_groups

LabProfileComboBoxOption labProfileComboBoxOption(const LabProfile& profile);

// The lab profiles the practice's devices offer, all on page 1, read again for every page-1
// request (nothing is cached).
class LabProfileComboBoxUseCase final : public MovraComboBoxUseCase<LabProfileGroup, LabProfile>
{
public:
    using Groups = QList<LabProfileComboBoxGroup>;

    explicit LabProfileComboBoxUseCase(std::shared_ptr<BoxRepository> boxes);

    QCoro::Task<Result<Groups>> get(int limit, int page) override;
    QCoro::Task<Result<Groups>> search(int limit, int page, QString query) override;
    // Not supported for lab profiles: always a failure.
    QCoro::Task<Result<PaginatedData<LabProfileComboBoxGroup>>> getPageForElement(LabProfileComboBoxGroup element,
                                                                                  int limit) override;

private:
    std::shared_ptr<BoxRepository> m_boxes;
};

struct LabProfileComboBoxParams
{
    QList<LabProfile> selectedLabProfiles;
    std::function<void(const QList<LabProfile>&)> onChanged;
    bool isEnabled = true;
    // Without one, the box repository provided above the parent.
    std::shared_ptr<BoxRepository> boxes;
    std::shared_ptr<AsyncDelay> searchDelay;
};

// Picks the lab profiles of an internal lab order, grouped under their standard profile. The
// owner keeps the selection and hands it back after every change.
class LabProfileComboBox : public QWidget
{
    Q_OBJECT
public:
    using Inner = MovraMultiSelectComboBox<LabProfileGroup, LabProfile>;

    explicit LabProfileComboBox(LabProfileComboBoxParams params, QWidget* parent = nullptr);
    void update(LabProfileComboBoxParams params);
    Inner* multiSelect() const { return m_multi; }

private:
    Inner::Params innerParams();

    LabProfileComboBoxParams m_params;
    std::shared_ptr<LabProfileComboBoxUseCase> m_useCase;
    QList<LabProfileComboBoxSelectedOption> m_selected;
    Inner* m_multi = nullptr;
};

} // namespace movra
