/*
 * Gives tests in-memory repositories for countries, the practice and reference lists, whose
 * answers are public fields or a list fixed at construction. A test sets the fields, hands the
 * repository to the code under test and then reads what was recorded. Answers go out as copies, so
 * one setting serves repeated calls. Reads of the practice fail until a test sets them, while the
 * writes succeed by default.
 */
#pragma once

// The practice dialog's collaborators: countries, the practice and fixed reference lists.

#include "core/repositories/reference_data/domain/reference_data_repositories.h"
#include "core/repositories/tenant/domain/tenant_repository.h"
#include "tulm_api/failures/unknown_failure.h"

#include <QList>

#include <coroutine>
#include <utility>

namespace movra::testing {

// A coroutine's co_return moves from an lvalue it is given: answers are handed out as copies,
// so a fake answers the same way every time.
template<class T>
T copyOf(const T& value)
{
    return value;
}

// The code is the same for each failure made here, so tests tell them apart by message.
inline FailurePtr failure(const QString& message)
{
    return makeFailure<UnknownFailure>(UnknownFailure::kCode, message);
}

// The identifier doubles as the ISO code: country("de") gets "de" in both. Without states the
// country holds an empty list.
inline CountryEntity country(const QString& id, QList<CountryStateReference> states = {},
                             const QString& callingCode = QStringLiteral("+49"))
{
    CountryEntity c;
    c.reference = CountryReference(id);
    c.iso3 = id;
    c.countryCallingCode = callingCode;
    c.countryStateReferences = std::move(states);
    return c;
}

class FakeCountries final : public CountryRepository
{
public:
    Result<QList<CountryEntity>> answer = Result<QList<CountryEntity>>::success({});
    // Mutable because readAll() is const yet has to record its argument.
    mutable QList<bool> filters;

    // The flag is recorded but does not filter: the answer is the same for true and false.
    QCoro::Task<Result<QList<CountryEntity>>> readAll(bool onlyBrolo) const override
    {
        filters << onlyBrolo;
        co_return copyOf(answer);
    }
};

class FakeTenants final : public TenantRepository
{
public:
    Result<TenantTenant> current = Result<TenantTenant>::failure(failure(QStringLiteral("no tenant")));
    Result<TenantTenant> byId = Result<TenantTenant>::failure(failure(QStringLiteral("no tenant")));
    Result<TenantId> updateAnswer = Result<TenantId>::success(TenantId(QStringLiteral("t1")));
    Result<std::optional<QString>> logoAnswer = Result<std::optional<QString>>::success(std::nullopt);
    Result<std::optional<QString>> avatarAnswer = Result<std::optional<QString>>::success(std::nullopt);
    // Shared by deleteLogo() and deleteAvatar(): a failure set here hits both, and the call list
    // tells which one ran.
    Result<void> deleteAnswer = Result<void>::success();
    QList<TenantTenant> updates;
    QList<TenantId> reads;
    QStringList calls; // image calls and the update, in the order they started

    // Leaves no entry in reads, which holds the identifiers passed to readTenant().
    QCoro::Task<Result<TenantTenant>> readCurrentTenant() override { co_return copyOf(current); }
    QCoro::Task<Result<TenantTenant>> readTenant(TenantId id, std::optional<QString>) override
    {
        reads << id;
        co_return copyOf(byId);
    }
    QCoro::Task<Result<QList<Branch>>> readAllBranchesForTenant(QString, QString) override
    {
        co_return Result<QList<Branch>>::success({});
    }
    QCoro::Task<Result<TenantId>> updateCurrentTenant(TenantTenant tenant) override
    {
        // QCoro tasks start running when called, so the entry is noted at the call and not when
        // the task is awaited.
        calls << QStringLiteral("updateCurrentTenant");
        updates << tenant;
        co_return copyOf(updateAnswer);
    }
    // The image bytes are dropped; a test can see that an upload happened, not what it carried.
    QCoro::Task<Result<std::optional<QString>>> updateLogo(std::optional<QByteArray>) override
    {
        calls << QStringLiteral("updateLogo");
        co_return copyOf(logoAnswer);
    }
    QCoro::Task<Result<void>> deleteLogo() override
    {
        calls << QStringLiteral("deleteLogo");
        co_return copyOf(deleteAnswer);
    }
    QCoro::Task<Result<std::optional<QString>>> updateAvatar(std::optional<QByteArray>) override
    {
        calls << QStringLiteral("updateAvatar");
        co_return copyOf(avatarAnswer);
    }
    QCoro::Task<Result<void>> deleteAvatar() override
    {
        calls << QStringLiteral("deleteAvatar");
        co_return copyOf(deleteAnswer);
    }
};

// The identifier equals the one in the default update answer. Fields other than identifier, name
// and country keep their defaults.
inline TenantTenant tenantIn(const QString& countryId)
{
    TenantTenant t;
    t.id = TenantId(QStringLiteral("t1"));
    t.name = QStringLiteral("Practice");
    t.address.country = CountryReference(countryId);
    return t;
}

// A reference list that always answers the same entries.
template<class Repository, class Entity>
class FixedTypes final : public Repository
{
public:
    // Repository must declare a virtual const readAll() with this very return type, or the
    // override does not compile.
    explicit FixedTypes(QList<Entity> types)
        : m_types(std::move(types))
    {
    }
    // In a const method the list cannot be moved from, so it is copied and stays whole for the
    // next call.
    QCoro::Task<Result<QList<Entity>>> readAll() const override { co_return Result<QList<Entity>>::success(m_types); }

private:
    QList<Entity> m_types;
};

} // namespace movra::testing
