#pragma once

#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace movra {

// One page and its number: the answer to "which page holds this element".
template<class T>
struct PaginatedData
{
    int page = 1;
    QList<T> results;

    bool operator==(const PaginatedData&) const = default;
};

// The pages of one kind of element (identifiers in the lists, option groups in the combo
// boxes), implemented by the features' use cases. Pages count from 1; an empty page means
// there are no further elements.
template<class T>
class PaginatedDataUseCase
{
public:
    virtual ~PaginatedDataUseCase() = default;

    virtual QCoro::Task<Result<QList<T>>> get(int limit, int page) = 0;
    virtual QCoro::Task<Result<QList<T>>> search(int limit, int page, QString query) = 0;
    // The page of size `limit`, without search, that holds `element`.
    virtual QCoro::Task<Result<PaginatedData<T>>> getPageForElement(T element, int limit) = 0;
};

} // namespace movra
