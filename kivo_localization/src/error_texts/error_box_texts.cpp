#include "kivo_localization/src/error_texts/error_box_texts.h"

#include "kivo_localization/l10n.h"
#include "tulm_api/failures/failure.h"

namespace movra {

namespace {

// L10n::message gives "" for a key without entry; a key that maps to itself is a text
// nobody has written yet. Neither is fit to show.
bool isShowable(const QString& text, QStringView key)
{
    return !text.isEmpty() && text != key;
}

} // namespace

ErrorBoxTexts errorBoxTexts(QStringView titleKey, QStringView descriptionKey)
{
    const L10nInternal& catalogue = L10n::current();

    ErrorBoxTexts texts;
    texts.title = L10n::message(titleKey);
    if (!isShowable(texts.title, titleKey)) {
        texts.title = catalogue.common_error();
    }
    texts.description = L10n::message(descriptionKey);
    if (!isShowable(texts.description, descriptionKey)) {
        texts.description = catalogue.error_common_error_description();
    }
    return texts;
}

ErrorBoxTexts errorBoxTexts(const Failure& failure)
{
    return errorBoxTexts(failure.titleCode(), failure.errorCode());
}

} // namespace movra
