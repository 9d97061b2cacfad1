/*
 * Answers a page request in two steps: a search yields the identifiers of one page, then each
 * identifier is read as a full entry. get is a search with an empty text, so both take the same
 * path, and entries gathers the reads into one group. Failed searches and reads come back as
 * failed Results.
 */
#include "core/components/combo_box_domain/test_guide_combo_box_use_case.h"

#include <stdexcept>
#include <vector>

namespace movra {

TestGuideComboBoxOption testGuideComboBoxOption(const TestGuide& entry)
{
    return {entry.name, entry};
}

TestGuideComboBoxSelectedOption testGuideComboBoxSelectedOption(const TestGuide& entry)
{
    return {entry.name, entry, std::nullopt};
}

TestGuideComboBoxUseCase::TestGuideComboBoxUseCase(std::shared_ptr<const ElasticSearchRepository> search,
                                                   std::shared_ptr<const TestGuideRepository> testGuides)
    : m_search(std::move(search))
    , m_testGuides(std::move(testGuides))
{
}

QCoro::Task<Result<TestGuideComboBoxUseCase::Groups>> TestGuideComboBoxUseCase::get(int limit, int page)
{
    return search(limit, page, QString());
}

QCoro::Task<Result<TestGuideComboBoxUseCase::Groups>> TestGuideComboBoxUseCase::search(int limit, int page,
                                                                                       QString query)
{
    // Owned copies: the frame may outlive this object's caller.
    const auto searchRepository = m_search;
    const auto testGuides = m_testGuides;
    const Result<TestGuidePage> ids = co_await searchRepository->searchTestGuides(page, limit, std::move(query));
    if (ids.isFailure()) {
        co_return Result<Groups>::failure(ids.failure());
    }
    // entries is static and gets its own repository pointer, so it needs nothing from this object
    // while it is suspended.
    co_return co_await entries(testGuides, ids.data().ids);
}

QCoro::Task<Result<TestGuideComboBoxUseCase::Groups>> TestGuideComboBoxUseCase::entries(
    std::shared_ptr<const TestGuideRepository> testGuides, QList<TestGuideId> ids)
{
    // A page without hits is a success with no groups, not one group without options.
    if (ids.isEmpty()) {
        co_return Result<Groups>::success({});
    }
    // All reads start at once (tasks run eagerly); the answers are taken in identifier order.
    std::vector<QCoro::Task<Result<TestGuide>>> reads;
    reads.reserve(ids.size());
    for (const TestGuideId& id : ids) {
        reads.push_back(testGuides->readTestGuide(id));
    }
    std::vector<Result<TestGuide>> answers;
    answers.reserve(reads.size());
    // All answers are awaited before the first is judged. If the second and third of three reads
    // fail, the second failure is the one returned.
    for (auto& read : reads) {
        answers.push_back(co_await std::move(read));
    }
    TestGuideComboBoxGroup group{std::nullopt, std::nullopt, {}};
    for (const Result<TestGuide>& answer : answers) {
        if (answer.isFailure()) {
            co_return Result<Groups>::failure(answer.failure());
        }
        group.options.append(testGuideComboBoxOption(answer.data()));
    }
    co_return Result<Groups>::success({group});
}

QCoro::Task<Result<PaginatedData<TestGuideComboBoxGroup>>> TestGuideComboBoxUseCase::getPageForElement(
    TestGuideComboBoxGroup, int)
{
    // The co_return below is never reached, but it makes this function a coroutine: the exception
    // is kept in the task and thrown where the task is awaited, not at the call.
    throw std::logic_error("TestGuideComboBoxUseCase has no page for an element");
    co_return Result<PaginatedData<TestGuideComboBoxGroup>>::success({});
}

} // namespace movra
