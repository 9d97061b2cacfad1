#pragma once

#include "core/common/error_object.h"
#include "tulm_api/failures/failure.h"

#include <QString>

#include <optional>

namespace movra {

// The sign-in failed (code 401). No text keys of its own: the error box shows
// the generic error texts.
class AuthenticationFailure : public Failure
{
public:
    static constexpr qint64 kCode = 401;

    explicit AuthenticationFailure(ErrorPtr error)
        : Failure(kCode, QStringLiteral("Authentication failure: ") + errorText(error), error)
    {
    }

    // For an error known only by its text ("No refresh token", "PlatformException").
    static FailurePtr withText(const QString& error)
    {
        return makeFailure<AuthenticationFailure>(std::make_shared<ExceptionError>(error));
    }

    // The browser never came back from the identity provider (it did not answer, or the user
    // could not sign in there): the error box says to try again later.
    static constexpr char kUnansweredKey[] = "error_StandardAzureB2CService";
    static FailurePtr unanswered(const QString& error)
    {
        const ErrorPtr cause = std::make_shared<ExceptionError>(error);
        return std::make_shared<const AuthenticationFailure>(cause, QString::fromLatin1(kUnansweredKey));
    }

    AuthenticationFailure(ErrorPtr error, QString errorCode)
        : Failure(kCode, QStringLiteral("Authentication failure: ") + errorText(error), error, std::nullopt,
                  std::move(errorCode))
    {
    }
};

// The secure store could not be read or written (code 1500). The error box says that the data
// could not be loaded because of the user's own system (the desktop's secret service is missing,
// locked or refusing), not ours; the store's own error text goes to the log only.
class StorageFailure : public Failure
{
public:
    static constexpr qint64 kCode = 1500;
    static constexpr char kTitleKey[] = "error_loading_reference_data_title";
    static constexpr char kDescriptionKey[] = "error_StandardDatabaseService";

    explicit StorageFailure(ErrorPtr error, std::optional<QString> stackTrace = std::nullopt)
        : Failure(kCode, QStringLiteral("Secure storage failure: ") + errorText(error), error, std::move(stackTrace),
                  QString::fromLatin1(kDescriptionKey), QString::fromLatin1(kTitleKey))
    {
    }
};

} // namespace movra
