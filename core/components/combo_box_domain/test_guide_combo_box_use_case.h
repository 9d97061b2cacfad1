#pragma once

#include "core/components/combo_box/movra_combo_box_types.h"
#include "core/repositories/search/domain/elastic_search_repository.h"
#include "core/repositories/test_guide/domain/test_guide_repository.h"

#include <memory>

namespace movra {

using TestGuideComboBoxOption = MovraComboBoxOption<TestGuide>;
using TestGuideComboBoxSelectedOption = MovraComboBoxSelectedOption<MovraComboBoxNoParent, TestGuide>;
using TestGuideComboBoxGroup = MovraComboBoxOptionParent<MovraComboBoxNoParent, TestGuide>;

TestGuideComboBoxOption testGuideComboBoxOption(const TestGuide& entry);
TestGuideComboBoxSelectedOption testGuideComboBoxSelectedOption(const TestGuide& entry);

// Pages of test-guide entries found by the backend's search (the empty text lists them all),
// each page one nameless group. A failed page or entry read fails the whole page.
class TestGuideComboBoxUseCase final : public MovraComboBoxUseCase<MovraComboBoxNoParent, TestGuide>
{
public:
    using Groups = QList<TestGuideComboBoxGroup>;

    TestGuideComboBoxUseCase(std::shared_ptr<const ElasticSearchRepository> search,
                             std::shared_ptr<const TestGuideRepository> testGuides);

    QCoro::Task<Result<Groups>> get(int limit, int page) override;
    QCoro::Task<Result<Groups>> search(int limit, int page, QString query) override;
    // Not used by the combo box.
    QCoro::Task<Result<PaginatedData<TestGuideComboBoxGroup>>> getPageForElement(TestGuideComboBoxGroup element,
                                                                                 int limit) override;

private:
    static QCoro::Task<Result<Groups>> entries(std::shared_ptr<const TestGuideRepository> testGuides,
                                               QList<TestGuideId> ids);

    std::shared_ptr<const ElasticSearchRepository> m_search;
    std::shared_ptr<const TestGuideRepository> m_testGuides;
};

} // namespace movra
