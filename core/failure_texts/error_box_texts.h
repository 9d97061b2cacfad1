#pragma once

#include <QString>
#include <QStringView>

namespace movra {

class Failure;

// The two texts of the error box for a failure, in the current language.
struct ErrorBoxTexts
{
    QString title;
    QString description;

    bool operator==(const ErrorBoxTexts&) const = default;
};

// Title: the text of the failure's title key (the generic "error_common_error" when it
// names none). Description: the text of its description key (the generic
// "error_common_error_description" when it names none). A key whose text is empty or
// the key itself (unknown to the message map, or a backend code we have no text for)
// falls back to the generic title `common_error` and the generic description, so the
// box never shows a blank line or a raw key. A document failure has texts of its own: what
// happened to the document, and where it was saved.
//
// Reads the current catalogue: a language must have been loaded (L10n::load).
ErrorBoxTexts errorBoxTexts(const Failure& failure);

// The same for the two keys directly, already defaulted.
ErrorBoxTexts errorBoxTexts(QStringView titleKey, QStringView descriptionKey);

} // namespace movra
