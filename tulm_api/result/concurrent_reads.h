#pragma once

#include "tulm_api/failures/failure.h"
#include "tulm_api/result/result.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace movra {

// What reads that ran side by side gave: a value per key where its read succeeded, in the order
// of the keys, and the failure that arrived first.
template<class T>
struct ConcurrentReads
{
    std::vector<std::optional<T>> values;
    FailurePtr firstFailure;
};

namespace concurrent_reads_detail {

template<class T, class Key, class Read>
QCoro::Task<> readInto(Read read, Key key, std::shared_ptr<ConcurrentReads<T>> reads, std::size_t index)
{
    // Awaited by name: GCC 12 destroys a temporary co_await operand twice.
    QCoro::Task<Result<T>> reading = read(std::move(key));
    const Result<T> result = co_await std::move(reading);
    if (result.isFailure()) {
        if (!reads->firstFailure) {
            reads->firstFailure = result.failure();
        }
    } else {
        reads->values[index] = result.data();
    }
}

} // namespace concurrent_reads_detail

// Starts `read(key)` for every key before awaiting any, so that the reads run side by side, and
// waits for all of them. `read` is kept until the last read is done: it holds what it reads
// from by value.
template<class T, class Key, class Read>
QCoro::Task<ConcurrentReads<T>> readConcurrently(QList<Key> keys, Read read)
{
    auto reads = std::make_shared<ConcurrentReads<T>>();
    reads->values.resize(static_cast<std::size_t>(keys.size()));
    std::vector<QCoro::Task<>> running;
    running.reserve(reads->values.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        running.push_back(concurrent_reads_detail::readInto<T>(read, keys[i], reads, static_cast<std::size_t>(i)));
    }
    for (auto& task : running) {
        co_await std::move(task);
    }
    co_return std::move(*reads);
}

// All the values in the order of the keys, or the first failure that arrived.
template<class T, class Key, class Read>
QCoro::Task<Result<QList<T>>> readAllConcurrently(QList<Key> keys, Read read)
{
    QCoro::Task<ConcurrentReads<T>> running = readConcurrently<T>(std::move(keys), std::move(read));
    ConcurrentReads<T> reads = co_await std::move(running);
    if (reads.firstFailure) {
        co_return Result<QList<T>>::failure(reads.firstFailure);
    }
    QList<T> values;
    values.reserve(static_cast<qsizetype>(reads.values.size()));
    for (auto& value : reads.values) {
        values.push_back(std::move(*value));
    }
    co_return Result<QList<T>>::success(std::move(values));
}

} // namespace movra
