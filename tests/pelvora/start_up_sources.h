#pragma once

// What the application reads while it starts, answered by hand: the reference lists of the
// loading page and the update feed.

#include "pelvora/loading/loading_cubit.h"
#include "pelvora/update_check/update_checker.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace movra::testing {

// Unavailable backend, as a list read reports it.
class BackendDown final : public Failure
{
public:
    BackendDown() : Failure(14, QStringLiteral("unavailable")) {}
};

// One reference list: each read takes the next scripted answer, then lists three entries.
class ScriptedList final : public ReferenceListReader
{
public:
    enum Answer { entries, empty, failure, thrown };

    QCoro::Task<Result<qsizetype>> readAllCount() override
    {
        ++reads;
        const Answer answer = next.empty() ? entries : next.front();
        if (!next.empty()) {
            next.erase(next.begin());
        }
        switch (answer) {
        case empty: co_return Result<qsizetype>::success(0);
        case failure: co_return Result<qsizetype>::failure(makeFailure<BackendDown>());
        case thrown: throw std::runtime_error("socket closed");
        case entries: break;
        }
        co_return Result<qsizetype>::success(3);
    }

    std::vector<Answer> next;
    int reads = 0;
};

// An update feed that hands out the same document (none: unreachable) and keeps the addresses
// it was asked for.
class StaticFeed final : public UpdateFeedSource
{
public:
    explicit StaticFeed(std::optional<QByteArray> document = std::nullopt) : m_document(std::move(document)) {}
    QCoro::Task<std::optional<QByteArray>> read(QUrl address) override
    {
        asked.append(address);
        co_return m_document;
    }

    QList<QUrl> asked;

private:
    std::optional<QByteArray> m_document;
};

} // namespace movra::testing
