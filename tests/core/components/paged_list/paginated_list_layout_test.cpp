/*
 * Checks the decisions behind a paged list as plain functions on numbers and flags, without any
 * widget. Positions count the whole list, including placeholders for pages before the first loaded
 * one, while an index counts loaded results only; the offset converts between them.
 */
#include "core/components/paged_list/paginated_list_layout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace movra;

// The rows fix an order of precedence: loading with nothing loaded, then a failure, then loaded
// results. If none applies, hasQuery decides between noResult and empty.
TEST(PaginatedListContent, FirstRuleThatApplies)
{
    using C = PaginatedListContent;
    struct Case
    {
        bool isLoading, hasResults, hasFailure, hasQuery;
        C expected;
    } cases[] = {
        {true, false, false, false, C::loading},
        {true, false, true, false, C::loading}, // loading wins over a failure while nothing is loaded
        {true, true, false, false, C::list},    // loading more under loaded results
        {false, true, true, false, C::failure}, // a failure hides loaded results
        {true, true, true, true, C::failure},
        {false, false, false, false, C::empty},
        {false, false, false, true, C::noResult},
        {false, false, true, true, C::failure},
        {false, true, false, true, C::list},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(choosePaginatedListContent(c.isLoading, c.hasResults, c.hasFailure, c.hasQuery), c.expected)
            << c.isLoading << c.hasResults << c.hasFailure << c.hasQuery;
    }
}

TEST(PaginatedListGeometry, OffsetAndStartPosition)
{
    struct Case
    {
        const char* what;
        int pagesBefore, limit, results;
        // No value means that nothing is focused, while -1 means that the focused element is not
        // among the results.
        std::optional<int> focusedIndex;
        // Holds offset, item count and start position. Two earlier pages of 100 give offset 200,
        // 100 results make 300 items, and index 17 starts at 217; index -1 starts at 199, or at 0
        // if nothing comes before. For huge page numbers the offset stops at the maximum minus the
        // results, so the sum still fits an int.
        PaginatedListGeometry expected;
    } cases[] = {
        {"first page, nothing focused", 0, 100, 40, std::nullopt, {0, 40, 0}},
        {"focused on page 3", 2, 100, 100, 17, {200, 300, 217}},
        {"focused element not loaded: before the first loaded", 2, 100, 100, -1, {200, 300, 199}},
        {"focused not loaded, nothing before", 0, 100, 5, -1, {0, 5, 0}},
        {"negative pages count as none", -1, 100, 5, std::nullopt, {0, 5, 0}},
        {"huge page number does not overflow",
         std::numeric_limits<int>::max(),
         100,
         10,
         0,
         {std::numeric_limits<int>::max() - 10, std::numeric_limits<int>::max(), std::numeric_limits<int>::max() - 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paginatedListGeometry(c.pagesBefore, c.limit, c.results, c.focusedIndex), c.expected) << c.what;
    }
}

TEST(PaginatedListPosition, RolesOfPositions)
{
    struct Case
    {
        const char* what;
        int position, offset, results;
        bool hasNextPage, isLoading;
        // The index is position minus offset: 109 - 100 = 9, the last of 10 results; a placeholder
        // has -1. The fifth value holds for loaded rows while hasNextPage or isLoading is set, the
        // sixth only for the first loaded row behind earlier pages.
        PaginatedListPosition expected;
    } cases[] = {
        {"placeholder of an earlier page", 5, 100, 10, true, false, {true, -1, false, false, false, false}},
        {"first loaded after earlier pages asks for them",
         100,
         100,
         10,
         true,
         false,
         {false, 0, true, false, true, true}},
        {"first of page 1 asks for nothing", 0, 0, 10, true, false, {false, 0, true, false, true, false}},
        {"last while more may come", 109, 100, 10, true, false, {false, 9, false, true, true, false}},
        {"last while loading", 9, 0, 10, false, true, {false, 9, false, true, true, false}},
        {"last of everything", 9, 0, 10, false, false, {false, 9, false, true, false, false}},
        {"single result is first and last", 0, 0, 1, false, false, {false, 0, true, true, false, false}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paginatedListPosition(c.position, c.offset, c.results, c.hasNextPage, c.isLoading), c.expected)
            << c.what;
    }
}
