#include "kivo_localization/reference_data_helper.h"

#include "kivo_localization/l10n_map.h"

#include <array>

namespace movra {

namespace {

constexpr QStringView kPrefix = u"reference_data_";
constexpr QStringView kNilUuid = u"00000000-0000-0000-0000-000000000000";
// Room for the prefix and a UUID with some slack; longer identifiers take the allocating path.
constexpr qsizetype kBufferSize = 96;

} // namespace

QString ReferenceDataHelper::idToTranslationKey(QStringView id)
{
    QString key;
    key.reserve(kPrefix.size() + id.size());
    key.append(kPrefix);
    key.append(id);
    key.replace(u'-', u'_');
    return key;
}

QString ReferenceDataHelper::keyToTranslatedText(QStringView key)
{
    if (const L10nAccessor accessor = L10nMap::find(key)) {
        return accessor();
    }
    return key.toString();
}

QString ReferenceDataHelper::translationOfId(QStringView id)
{
    if (isEmptyUuid(id)) {
        return QString();
    }
    if (kPrefix.size() + id.size() > kBufferSize) {
        return keyToTranslatedText(idToTranslationKey(id));
    }
    // The key is built on the stack: naming a known value allocates nothing.
    std::array<char16_t, kBufferSize> buffer{};
    qsizetype size = 0;
    for (QChar c : kPrefix) {
        buffer[size++] = c.unicode();
    }
    for (QChar c : id) {
        buffer[size++] = c == u'-' ? u'_' : c.unicode();
    }
    return keyToTranslatedText(QStringView(buffer.data(), size));
}

bool ReferenceDataHelper::isEmptyUuid(QStringView id) noexcept
{
    return id.isEmpty() || id == kNilUuid;
}

} // namespace movra
