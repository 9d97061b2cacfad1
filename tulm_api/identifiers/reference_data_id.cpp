#include "tulm_api/identifiers/reference_data_id.h"

#include "core/common/helpers/compare_lexical.h"
#include "core/common/logging/log.h"
#include "kivo_localization/l10n_map.h"
#include "kivo_localization/reference_data_names.h"

#include <exception>

namespace movra {

QString ReferenceDataHelper::idToTranslationKey(QStringView id)
{
    QString key = QStringLiteral("reference_data_");
    key.reserve(key.size() + id.size());
    for (const QChar c : id) {
        key.append(c == u'-' ? QChar(u'_') : c);
    }
    return key;
}

QString ReferenceDataHelper::keyToTranslatedText(const QString& key)
{
    if (const L10nAccessor accessor = L10nMap::find(key)) {
        try {
            return accessor();
        } catch (const std::exception& e) {
            // No catalogue loaded yet: a start-up ordering fault. Show the key rather
            // than let the exception reach the widget asking for a label.
            logError(QStringLiteral("Reference data translated before a catalogue was loaded"),
                     ExceptionError::fromException(e), QStringLiteral("ReferenceDataHelper"));
        }
    }
    return key;
}

QString ReferenceDataId::translation() const
{
    if (isEmptyUuid()) {
        return QString();
    }
    // The catalogue's own reader finds a known value without building the key.
    try {
        return ReferenceDataNames::nameOf(value());
    } catch (const std::exception& e) {
        logError(QStringLiteral("Reference data translated before a catalogue was loaded"),
                 ExceptionError::fromException(e), QStringLiteral("ReferenceDataHelper"));
    }
    return translationKey();
}

QString ReferenceDataId::translationOr(const QString& fallback) const
{
    const QString text = translation();
    if ((text.isEmpty() || text == translationKey()) && !fallback.isEmpty()) {
        return fallback;
    }
    return text;
}

int ReferenceDataId::compareLexicalTo(const ReferenceDataId& other) const
{
    return compareLexical(translation(), other.translation());
}

} // namespace movra
