/*
 * Looks up an interface text by key: a known key gives the loaded catalogue's text, or the
 * built-in English one while there is no catalogue, and an unknown key comes back as its own text.
 */
#include "core/design/design_texts.h"

#include "kivo_localization/l10n.h"

#include <cstring>

namespace movra {

QString designText(const char* key)
{
    struct Entry
    {
        const char* key;
        QString (L10nInternal::*getter)() const noexcept;
        const char* english; // before any catalogue is loaded (tools, tests)
    };
    static const Entry kTexts[] = {
        {"tooltip_action_toggle_combobox", &L10nInternal::tooltip_action_toggle_combobox, "Show list"},
        {"medical_treatments_empty_state_action", &L10nInternal::medical_treatments_empty_state_action,
         "Add treatment"},
    };
    for (const Entry& e : kTexts) {
        // Compares contents, not addresses; the key must not be null.
        if (std::strcmp(e.key, key) == 0) {
            if (const L10nInternal* catalogue = L10n::currentOrNull()) {
                return (catalogue->*e.getter)();
            }
            return QString::fromUtf8(e.english);
        }
    }
    return QString::fromUtf8(key);
}

} // namespace movra
