/*
 * Pins down how failures are built, printed and compared. GrpcFailure::fromError() turns a status
 * code, a message and an optional error-code trailer into a failure; the text form and the key
 * getters then fill in default keys where none was stored, whereas equality looks at what was
 * stored. The tests build their own failures and share no state.
 */
#include "tulm_api/failures/grpc_failure.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

// A failure kind of another subsystem: a code and its own keys.
class KeyedFailure : public Failure
{
public:
    // Passes both keys to the base unchanged and fixes everything else, so two KeyedFailures can
    // differ in their keys alone.
    KeyedFailure(std::optional<QString> errorCode, std::optional<QString> titleCode)
        : Failure(2100, QStringLiteral("keyed"), nullptr, std::nullopt, std::move(errorCode), std::move(titleCode))
    {
    }
};

// Compares the complete text, including field order and the word null for absent values. The
// second case has an empty message, which is replaced by "Unknown grpc error"; its trailer becomes
// the errorCode while titleCode still shows the default.
TEST(Failure, textFormListsTheFieldsWithDefaultedKeys)
{
    const struct
    {
        FailurePtr failure;
        const char* text;
    } cases[] = {
        {GrpcFailure::fromError({5, QStringLiteral("no such owner"), std::nullopt}),
         "Failure(code: 5, message: no such owner, error: null, args: [], stackTrace: null, "
         "errorCode: error_common_error_description, titleCode: error_common_error)"},
        {GrpcFailure::fromError({5, QString(), QStringLiteral("error_StandardNotFound")}),
         "Failure(code: 5, message: Unknown grpc error, error: null, args: [], stackTrace: null, "
         "errorCode: error_StandardNotFound, titleCode: error_common_error)"},
        {std::make_shared<const UnknownFailure>(std::make_shared<ExceptionError>(QStringLiteral("bad value"))),
         "Failure(code: 500, message: Unknown failure: bad value, error: bad value, args: [], stackTrace: null, "
         "errorCode: error_common_error_description, titleCode: error_common_error)"},
        {std::make_shared<const ApiStreamFailure>(GrpcError{14, QStringLiteral("gone"), std::nullopt},
                                                  QStringLiteral("#0 stream")),
         "Failure(code: 2001, message: ApiStream failure: gRPC Error (code: 14, codeName: UNAVAILABLE, message: gone), "
         "error: gRPC Error (code: 14, codeName: UNAVAILABLE, message: gone), args: [], stackTrace: #0 stream, "
         "errorCode: error_common_error_description, titleCode: error_common_error)"},
        // Placeholders inside a field are kept as they are.
        {GrpcFailure::fromError({13, QStringLiteral("100%1 %2"), std::nullopt}),
         "Failure(code: 13, message: 100%1 %2, error: null, args: [], stackTrace: null, "
         "errorCode: error_common_error_description, titleCode: error_common_error)"},
        {std::make_shared<const KeyedFailure>(QStringLiteral("error_x"), QStringLiteral("error_x_title")),
         "Failure(code: 2100, message: keyed, error: null, args: [], stackTrace: null, errorCode: error_x, "
         "titleCode: error_x_title)"},
    };
    // The rows have no trace, but the expected text printed on a mismatch is enough to identify
    // the case.
    for (const auto& c : cases) {
        EXPECT_EQ(c.failure->toString().toStdString(), c.text);
    }
}

// Reading a key and storing it are separate: the getters never show a missing key, the stored form
// does.
TEST(Failure, keysDefaultOnReadButAreStoredAsBuilt)
{
    const KeyedFailure none(std::nullopt, std::nullopt);
    EXPECT_EQ(none.errorCode(), QStringLiteral("error_common_error_description"));
    EXPECT_EQ(none.titleCode(), QStringLiteral("error_common_error"));
    EXPECT_EQ(none.storedErrorCode(), std::nullopt);

    // The stored keys are compared, not the defaulted ones.
    const KeyedFailure explicitDefaults(Failure::defaultErrorCode(), Failure::defaultTitleCode());
    EXPECT_EQ(explicitDefaults.errorCode(), none.errorCode());
    // Both failures read the same, yet one stores nothing and the other stores the default texts,
    // so they are unequal.
    EXPECT_NE(none, explicitDefaults);
}

TEST(Failure, equalityNeedsTheSameClassAndEqualFields)
{
    // The two causes are separate objects with the same text. Equality must compare the content of
    // the error, not the pointer, and equal failures must have equal hash codes.
    const ErrorPtr cause = std::make_shared<ExceptionError>(QStringLiteral("x"));
    const UnknownFailure a(cause);
    const UnknownFailure b(std::make_shared<ExceptionError>(QStringLiteral("x")));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_NE(a, UnknownFailure(std::make_shared<ExceptionError>(QStringLiteral("y"))));

    // Same fields, different class.
    const UnknownFailure unknownLikeGrpc(5, QStringLiteral("m"));
    const GrpcFailure grpc(5, QStringLiteral("m"), std::nullopt);
    EXPECT_EQ(unknownLikeGrpc.code(), grpc.code());
    EXPECT_EQ(unknownLikeGrpc.message(), grpc.message());
    // Tested in both directions, since a class check made from one side only could give different
    // answers. The check after these uses a subclass of GrpcFailure, which also counts as a
    // different class.
    EXPECT_NE(unknownLikeGrpc, grpc);
    EXPECT_NE(grpc, unknownLikeGrpc);
    EXPECT_NE(GrpcFailure(5, QStringLiteral("m"), QStringLiteral("error_StandardNotFound")),
              GrpcEntityNotFoundFailure(5, QStringLiteral("m")));

    // sameFailure() compares through pointers that may be null: two nulls are the same, null and a
    // failure are not.
    EXPECT_TRUE(sameFailure(nullptr, nullptr));
    EXPECT_FALSE(sameFailure(std::make_shared<const GrpcFailure>(grpc), nullptr));
}

// The trailer alone selects the class. The match is exact, so a difference in case or a trailing
// space yields a plain GrpcFailure, even though the status code is 5 in every row.
TEST(GrpcFailure, fromErrorUsesTheErrorCodeTrailer)
{
    const struct
    {
        std::optional<QString> trailer;
        bool notFound;
    } cases[] = {
        {QStringLiteral("error_StandardNotFound"), true},
        {QStringLiteral("error_standardnotfound"), false},
        {QStringLiteral("error_StandardNotFound "), false},
        {QStringLiteral("error_TenantBlocked"), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trailer.value_or(QStringLiteral("<none>")).toStdString());
        const FailurePtr failure = GrpcFailure::fromError({5, QStringLiteral("m"), c.trailer});
        EXPECT_EQ(dynamic_cast<const GrpcEntityNotFoundFailure*>(failure.get()) != nullptr, c.notFound);
        // The not-found failure must remain a GrpcFailure, so code that handles the general kind
        // also catches the special one.
        ASSERT_NE(dynamic_cast<const GrpcFailure*>(failure.get()), nullptr);
        EXPECT_EQ(failure->code(), 5);
        // The trailer is stored exactly as received, also when it selected no special class; a
        // missing one stays unset.
        EXPECT_EQ(failure->storedErrorCode(), c.trailer);
        EXPECT_EQ(failure->storedTitleCode(), std::nullopt);
        EXPECT_EQ(failure->error(), nullptr);
        EXPECT_EQ(failure->stackTrace(), std::nullopt);
    }
}

TEST(UnsupportedValueException, isAnExceptionWithItsTextForm)
{
    const UnsupportedValueException e(QStringLiteral("Salutation.unspecified"));
    EXPECT_EQ(e.toString(), QStringLiteral("UnsupportedValueException: Salutation.unspecified"));
    // what() carries the same text as toString(), so a handler that knows only std::exception
    // still sees the full message.
    EXPECT_STREQ(e.what(), "UnsupportedValueException: Salutation.unspecified");
    EXPECT_TRUE(e.equals(UnsupportedValueException(QStringLiteral("Salutation.unspecified"))));
}

} // namespace
} // namespace movra
