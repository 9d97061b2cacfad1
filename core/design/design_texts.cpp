#include "core/design/design_texts.h"

#include <cstring>

namespace movra {

QString designText(const char* key)
{
    // English texts until the generated catalogue is linked.
    struct Entry
    {
        const char* key;
        const char* text;
    };
    static constexpr Entry kTexts[] = {
        {"tooltip_action_toggle_combobox", "Show list"},
        {"medical_treatments_empty_state_action", "Add treatment"},
    };
    for (const Entry& e : kTexts) {
        if (std::strcmp(e.key, key) == 0) {
            return QString::fromUtf8(e.text);
        }
    }
    return QString::fromUtf8(key);
}

} // namespace movra
