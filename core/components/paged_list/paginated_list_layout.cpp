/*
 * Holds the paged list's arithmetic and decisions as functions without widgets or state. With 2
 * pages before, a limit of 20 and 20 results, the offset is 40 and the item count 60; position 59
 * is then the last loaded result.
 */
#include "core/components/paged_list/paginated_list_layout.h"

#include <algorithm>
#include <limits>

namespace movra {

PaginatedListContent choosePaginatedListContent(bool isLoading, bool hasResults, bool hasFailure, bool hasQuery)
{
    // Loading with results already there falls through, so the list stays up while another page
    // loads.
    if (isLoading && !hasResults) {
        return PaginatedListContent::loading;
    }
    if (hasFailure) {
        return PaginatedListContent::failure;
    }
    if (!hasResults) {
        return hasQuery ? PaginatedListContent::noResult : PaginatedListContent::empty;
    }
    return PaginatedListContent::list;
}

PaginatedListGeometry paginatedListGeometry(int pagesBefore, int limit, int resultCount,
                                            std::optional<int> focusedIndex)
{
    // A corrupt state (negative counts, a huge page number) must not make a negative or
    // overflowing list.
    const long long before = static_cast<long long>(std::max(pagesBefore, 0)) * std::max(limit, 0);
    // Leaves room for the results, so offset plus result count cannot exceed the largest int.
    const int cap = std::numeric_limits<int>::max() - std::max(resultCount, 0);
    PaginatedListGeometry geometry;
    geometry.offset = static_cast<int>(std::min<long long>(before, cap));
    geometry.itemCount = geometry.offset + std::max(resultCount, 0);
    // Result 3 after an offset of 40 opens the list at position 43.
    geometry.startPosition = focusedIndex ? std::max(*focusedIndex + geometry.offset, 0) : 0;
    return geometry;
}

PaginatedListPosition paginatedListPosition(int position, int offset, int resultCount, bool hasNextPage, bool isLoading)
{
    PaginatedListPosition result;
    if (position < offset) {
        result.isPlaceholder = true;
        return result;
    }
    result.resultIndex = position - offset;
    result.isFirst = position == offset;
    result.isLast = result.resultIndex == resultCount - 1;
    // Set for every loaded position, not just the last; LoadMoreWrapper combines it with isLast.
    result.moreMayCome = hasNextPage || isLoading;
    result.requestsPreviousPage = result.isFirst && offset > 0;
    return result;
}

} // namespace movra
