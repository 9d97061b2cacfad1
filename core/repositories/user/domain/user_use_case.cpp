/*
 * Reads users as people and turns many single reads into one list or one failure. loadUsers
 * fetches the identifiers and reads them in batches, loadUsersFromIds reads the given ones in one
 * go; both go through readAllAtOnce and then collect. Results stay in identifier order, which
 * decides the order of the list and which failure is reported.
 */
#include "core/repositories/user/domain/user_use_case.h"

#include "core/common/logging/log.h"

#include <QMutex>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <vector>

namespace movra {

namespace {

using HumanResult = Result<std::shared_ptr<const MovraUserHuman>>;

// Starts one read per identifier, then waits for each; all are in flight together.
QCoro::Task<QList<HumanResult>> readAllAtOnce(std::shared_ptr<MovraUserRepository> repository, QList<UserId> ids)
{
    std::vector<QCoro::Task<HumanResult>> pending;
    pending.reserve(std::size_t(ids.size()));
    // A QCoro task runs from its creation up to its first suspension, so this loop puts the reads
    // in flight; awaiting inside it would run them one by one.
    for (const UserId& id : ids)
        pending.push_back(repository->readUser<MovraUserHuman>(id));
    QList<HumanResult> results;
    results.reserve(ids.size());
    // Awaiting in the order of creation keeps results[i] matched to ids[i], even when a later read
    // finishes first.
    for (auto& task : pending)
        results.push_back(co_await std::move(task));
    co_return results;
}

Result<QList<MovraUserHumanPtr>> collect(const QList<HumanResult>& results)
{
    QList<MovraUserHumanPtr> users;
    users.reserve(results.size());
    FailurePtr lastFailure;
    for (const HumanResult& result : results) {
        // A practice's technical accounts (its practice system, say) are users but no people: they
        // are left out instead of failing the list of people.
        if (result.isFailure() && leaveOutOtherKindOfUser(result.failure()))
            continue;
        if (result.isFailure())
            lastFailure = result.failure();
        else
            users.push_back(result.data());
    }
    // Results of user, technical account, failure A, failure B give failure B, and the user is
    // dropped. Without A and B they give a list of one user.
    if (lastFailure)
        return Result<QList<MovraUserHumanPtr>>::failure(lastFailure);
    return Result<QList<MovraUserHumanPtr>>::success(std::move(users));
}

} // namespace

bool isOtherKindOfUser(const FailurePtr& failure)
{
    // The failure may be the unknown class itself or carry it one level down in error(); null
    // matches neither.
    return std::dynamic_pointer_cast<const UnknownEntityTypeFailure>(failure) ||
           (failure && std::dynamic_pointer_cast<const UnknownEntityTypeFailure>(failure->error()));
}

void noteLeftOutUserClass(const QString& className, const QString& userId)
{
    static QMutex mutex;
    static QSet<QString> noted;
    {
        // The lock ends with this block, so the log is written outside it. Inserting the name
        // first keeps a concurrent caller from logging the same class.
        const QMutexLocker lock(&mutex);
        if (noted.contains(className))
            return;
        noted.insert(className);
    }
    logInfo(QStringLiteral("Users of the class %1 are not shown in lists of people and are left out (first: %2)")
                .arg(className, userId.isEmpty() ? QStringLiteral("unknown") : userId),
            QStringLiteral("UserUseCase"));
}

bool leaveOutOtherKindOfUser(const FailurePtr& failure)
{
    auto other = std::dynamic_pointer_cast<const UnknownEntityTypeFailure>(failure);
    if (!other && failure)
        other = std::dynamic_pointer_cast<const UnknownEntityTypeFailure>(failure->error());
    if (!other)
        return false;
    noteLeftOutUserClass(other->className(), other->userId());
    return true;
}

QCoro::Task<Result<QList<MovraUserHumanPtr>>> UserUseCase::loadUsers() const
{
    // The coroutine's own copy keeps the repository alive across the waits, and no member is read
    // after the first one.
    const auto repository = m_repository;
    const Result<QList<UserId>> ids = co_await repository->readAllUsers();
    if (ids.isFailure())
        co_return Result<QList<MovraUserHumanPtr>>::failure(ids.failure());
    QList<HumanResult> results;
    results.reserve(ids.data().size());
    // 250 identifiers give batches starting at 0, 100 and 200, the last cut by mid to 50. A failed
    // read does not stop later batches.
    for (qsizetype first = 0; first < ids.data().size(); first += kBatchSize) {
        const QList<HumanResult> batch = co_await readAllAtOnce(repository, ids.data().mid(first, kBatchSize));
        results.append(batch);
    }
    co_return collect(results);
}

QCoro::Task<Result<QList<MovraUserHumanPtr>>> UserUseCase::loadUsersFromIds(QList<UserId> ids) const
{
    const auto repository = m_repository;
    co_return collect(co_await readAllAtOnce(repository, std::move(ids)));
}

} // namespace movra
