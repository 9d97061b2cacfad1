#pragma once

#include <optional>

namespace movra {

// What a paged list shows for a state of its paged-data holder, the first rule that applies:
// loading with nothing loaded; a failure (even with loaded results); nothing loaded (empty or,
// after a search, no result); otherwise the list.
enum class PaginatedListContent { loading, failure, empty, noResult, list };
PaginatedListContent choosePaginatedListContent(bool isLoading, bool hasResults, bool hasFailure, bool hasQuery);

// The positions of a list whose loaded pages may start after page 1: every position of an
// earlier, not loaded page comes first (a placeholder), then the loaded results.
struct PaginatedListGeometry
{
    int offset = 0;        // positions before the first loaded result
    int itemCount = 0;     // offset + loaded results
    int startPosition = 0; // where the list opens (aligned to its top)
    bool operator==(const PaginatedListGeometry&) const = default;
};
// `focusedIndex`: index of the focused element in the results; -1 when it is not among them,
// nothing when there is no focused element.
PaginatedListGeometry paginatedListGeometry(int pagesBefore, int limit, int resultCount,
                                            std::optional<int> focusedIndex);

// What one position of the list is.
struct PaginatedListPosition
{
    bool isPlaceholder = false;
    int resultIndex = -1;
    bool isFirst = false;
    bool isLast = false;
    bool moreMayCome = false;
    // The first loaded result while earlier pages exist: building it asks for the page before.
    bool requestsPreviousPage = false;
    bool operator==(const PaginatedListPosition&) const = default;
};
PaginatedListPosition paginatedListPosition(int position, int offset, int resultCount, bool hasNextPage,
                                            bool isLoading);

} // namespace movra
