#include "core/failure_texts/error_box_texts.h"

#include "kivo_localization/l10n.h"
#include "tulm_api/failures/document_failure.h"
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
    // A document that could not be shown says what happened and where the saved file is.
    if (const auto* document = dynamic_cast<const DocumentFailure*>(&failure)) {
        const L10nInternal& catalogue = L10n::current();
        if (document->kind() == DocumentFailure::Kind::noViewer) {
            return {catalogue.pdf_document_no_viewer_title(),
                    catalogue.pdf_document_no_viewer_description(document->savedPath())};
        }
        return {catalogue.common_error(), catalogue.pdf_document_invalid_content()};
    }
    return errorBoxTexts(failure.titleCode(), failure.errorCode());
}

} // namespace movra
