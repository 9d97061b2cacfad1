#pragma once

#include <QString>

#include <optional>

namespace movra {

inline bool isNotNullOrEmpty(const std::optional<QString>& text)
{
    return text.has_value() && !text->isEmpty();
}

// Flags travel as texts (query parameters): only exactly "true" is true.
inline bool boolValue(const std::optional<QString>& text)
{
    return text.has_value() && *text == QLatin1String("true");
}

// Selects the whole text of a text input (QLineEdit and alike). Header-only so that
// this library needs no widget module.
template<class TextInput>
void selectEverything(TextInput* input)
{
    input->setSelection(0, int(input->text().size()));
}

} // namespace movra
