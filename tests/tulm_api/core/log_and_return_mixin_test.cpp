/*
 * Runs coroutine bodies through handleResult and checks what comes out: a returned value becomes a
 * success, while a thrown object becomes a failure that is also logged. OwnerRepository plays the
 * caller; its read() throws through a callable it is given, either before or after a real
 * suspension. A ScopedRecordingLog is created ahead of the call, so that its records can be
 * compared with the returned result. handleResult<void> and logAndReturnFailure are also called
 * directly, with the name passed as an argument.
 */
#include "tests/core/common/recording_log.h"
#include "tulm_api/result/log_and_return_mixin.h"

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace movra {
namespace {

using namespace std::chrono_literals;

// Shaped like a repository: names itself once and wraps every call.
class OwnerRepository : private LogAndReturnMixin
{
public:
    OwnerRepository() : LogAndReturnMixin(QStringLiteral("PatientOwnerRepositoryTulmApi")) {}

    template<class Throw>
    QCoro::Task<Result<int>> read(Throw thrower, bool afterAwait)
    {
        // The lambda is itself a coroutine, and its captures live in the lambda object, not in the
        // coroutine frame. After the suspension thrower can be reached only while that object is
        // still alive.
        return handleResult<int>([thrower, afterAwait]() -> QCoro::Task<int> {
            // With true, the throw happens when the event loop resumes the body; with false, the
            // body reaches it without ever suspending.
            if (afterAwait) {
                co_await QCoro::sleepFor(1ms);
            }
            // A callable that returns normally lets the body go on to 42, the value the success
            // test expects.
            thrower();
            co_return 42;
        });
    }
};

TEST(LogAndReturnMixin, successIsReturnedAndNothingLogged)
{
    testing::ScopedRecordingLog log;
    OwnerRepository repository;
    const auto result = QCoro::waitFor(repository.read([] {}, true));
    EXPECT_EQ(result, Result<int>::success(42));
    EXPECT_TRUE(log.records().isEmpty());
}

TEST(LogAndReturnMixin, everyThrownObjectBecomesALoggedFailure)
{
    // The last row of the table throws this pointer itself and builds its expected message from
    // the object's toString().
    const FailurePtr thrownFailure = GrpcFailure::fromError({3, QStringLiteral("inner"), std::nullopt});
    const struct
    {
        const char* what;
        // std::function gives the differently typed lambdas of the rows one type, so they fit in
        // one array.
        std::function<void()> thrower;
        // A thrown GrpcError keeps its own status code; the other rows, a thrown FailurePtr
        // included, end as 500.
        qint64 code;
        QString message;
        bool entityNotFound;
    } cases[] = {
        {"grpc error",
         [] {
             throw GrpcError{5, QStringLiteral("gone"), QStringLiteral("error_StandardNotFound")};
         },
         5, QStringLiteral("gone"), true},
        {"grpc error without message",
         [] {
             throw GrpcError{13, QString(), std::nullopt};
         },
         13, QStringLiteral("Unknown grpc error"), false},
        {"unsupported value", [] { throw UnsupportedValueException(QStringLiteral("Salutation.unspecified")); }, 500,
         QStringLiteral("Unknown failure: UnsupportedValueException: Salutation.unspecified"), false},
        {"std exception", [] { throw std::runtime_error("mapping"); }, 500, QStringLiteral("Unknown failure: mapping"),
         false},
        {"anything", [] { throw 7; }, 500, QStringLiteral("Unknown failure: Unknown exception"), false},
        {"failure", [thrownFailure] { throw thrownFailure; }, 500,
         QStringLiteral("Unknown failure: ") + thrownFailure->toString(), false},
    };
    // Each row runs both ways, because an exception before the first suspension and one after
    // resuming reach handleResult by different routes.
    for (const bool afterAwait : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (afterAwait ? " after an await" : " synchronously"));
            testing::ScopedRecordingLog log;
            OwnerRepository repository;
            const auto result = QCoro::waitFor(repository.read(c.thrower, afterAwait));
            ASSERT_TRUE(result.isFailure());
            const FailurePtr failure = result.failure();
            EXPECT_EQ(failure->code(), c.code);
            EXPECT_EQ(failure->message(), c.message);
            EXPECT_EQ(dynamic_cast<const GrpcEntityNotFoundFailure*>(failure.get()) != nullptr, c.entityNotFound);

            // Stops the test when nothing was logged, since front() on an empty list is undefined.
            ASSERT_EQ(log.records().size(), 1);
            const auto& record = log.records().front();
            EXPECT_EQ(record.message, QStringLiteral("PatientOwnerRepositoryTulmApi"));
            EXPECT_EQ(record.level, 1000);
            EXPECT_EQ(record.name, QStringLiteral("ERROR")); // no logger name given
            // The log entry must carry the failure that the caller received.
            EXPECT_EQ(record.error, failure);
            EXPECT_EQ(record.stackTrace, std::nullopt);
        }
    }
}

TEST(LogAndReturnMixin, aThrownFailureIsWrappedNotPassedOn)
{
    testing::ScopedRecordingLog log;
    const FailurePtr inner = GrpcFailure::fromError({3, QStringLiteral("inner"), std::nullopt});
    OwnerRepository repository;
    const auto result = QCoro::waitFor(repository.read([inner] { throw inner; }, false));
    // The raw pointer stays usable because result still holds the failure.
    const auto* unknown = dynamic_cast<const UnknownFailure*>(result.failure().get());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->error(), inner); // the very object as the cause
    EXPECT_TRUE(unknown->message().endsWith(inner->toString()));
}

TEST(LogAndReturnMixin, voidBodies)
{
    testing::ScopedRecordingLog log;
    const auto ok = QCoro::waitFor(handleResult<void>(QStringLiteral("R"), []() -> QCoro::Task<> { co_return; }));
    EXPECT_TRUE(ok.isSuccess());
    // The unreachable co_return is what makes this lambda a coroutine. Without it the throw would
    // leave an ordinary function call before any task existed.
    const auto failed = QCoro::waitFor(handleResult<void>(QStringLiteral("R"), []() -> QCoro::Task<> {
        throw GrpcError{14, {}, {}};
        co_return;
    }));
    EXPECT_EQ(failed.failure()->code(), 14);
}

// Its owner closed (the page went away): returned like any failure, but no error in the log and so
// none in the crash reports. Another status is still an error.
TEST(LogAndReturnMixin, aCancelledCallIsLoggedAtDebugLevelOnly)
{
    // 1 is gRPC's CANCELLED. 4, DEADLINE_EXCEEDED, is the counterexample that must keep the error
    // level.
    for (const qint64 code : {1, 4}) {
        SCOPED_TRACE(code);
        testing::ScopedRecordingLog log;
        OwnerRepository repository;
        const auto result = QCoro::waitFor(repository.read(
            [code] {
                // Braces forbid narrowing, so the qint64 needs the explicit cast.
                throw GrpcError{int(code), QStringLiteral("Cancelled"), std::nullopt};
            },
            true));
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure()->code(), code);
        // Both codes leave exactly one record: a cancelled call is still logged, only at a lower
        // level.
        ASSERT_EQ(log.records().size(), 1);
        EXPECT_EQ(log.records()[0].level, severity(code == 1 ? LogLevel::debug : LogLevel::error));
        EXPECT_EQ(log.records()[0].error, result.failure());
    }
}

// Here the failure exists already and nothing is thrown; it must come back unchanged inside a
// Result of another value type, with one record under the given name.
TEST(LogAndReturnMixin, logAndReturnFailureLogsUnderTheRepositoryName)
{
    testing::ScopedRecordingLog log;
    const FailurePtr failure = std::make_shared<const UnknownFailure>(2000, QStringLiteral("Api failure: x"));
    const auto result = logAndReturnFailure<QString>(QStringLiteral("TenantRepositoryTulmApi"), failure);
    EXPECT_EQ(result.failure(), failure);
    ASSERT_EQ(log.records().size(), 1);
    EXPECT_EQ(log.records()[0].message, QStringLiteral("TenantRepositoryTulmApi"));
}

} // namespace
} // namespace movra
