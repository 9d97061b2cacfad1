#include "tulm_api/identifiers/reference_data_id.h"

#include "core/common/helpers/compare_lexical.h"
#include "kivo_localization/l10n_map.h"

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
        return accessor();
    }
    return key;
}

QString ReferenceDataId::translation() const
{
    if (isEmptyUuid()) {
        return QString();
    }
    return ReferenceDataHelper::keyToTranslatedText(translationKey());
}

int ReferenceDataId::compareLexicalTo(const ReferenceDataId& other) const
{
    return compareLexical(translation(), other.translation());
}

} // namespace movra
