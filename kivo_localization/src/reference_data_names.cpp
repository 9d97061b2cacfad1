#include "kivo_localization/reference_data_names.h"

#include "kivo_localization/l10n_map.h"

#include <algorithm>
#include <array>

namespace movra {

namespace {

constexpr QStringView kPrefix = u"reference_data_";
constexpr QStringView kNilUuid = u"00000000-0000-0000-0000-000000000000";
// Room for the prefix and a UUID with some slack; longer identifiers take the allocating path.
constexpr qsizetype kBufferSize = 96;

QString nameOfKey(QStringView key)
{
    if (const L10nAccessor accessor = L10nMap::find(key)) {
        return accessor();
    }
    return key.toString();
}

} // namespace

QString ReferenceDataNames::keyOf(QStringView id)
{
    QString key;
    key.reserve(kPrefix.size() + id.size());
    key.append(kPrefix);
    key.append(id);
    key.replace(u'-', u'_');
    return key;
}

QString ReferenceDataNames::nameOf(QStringView id)
{
    if (id.isEmpty() || id == kNilUuid) {
        return QString();
    }
    if (kPrefix.size() + id.size() > kBufferSize) {
        return nameOfKey(keyOf(id));
    }
    // The key is built on the stack: naming a known value allocates nothing.
    std::array<char16_t, kBufferSize> buffer; // filled below before it is read
    char16_t* out = std::copy(kPrefix.utf16(), kPrefix.utf16() + kPrefix.size(), buffer.data());
    for (const char16_t* in = id.utf16(), *end = in + id.size(); in != end; ++in) {
        *out++ = *in == u'-' ? u'_' : *in;
    }
    return nameOfKey(QStringView(buffer.data(), out - buffer.data()));
}

} // namespace movra
