#pragma once

#include "core/design/form_field/movra_form_field.h"
#include "core/design/text_fields/movra_text_field.h"
#include "core/design/theme/movra_theme_data.h"

#include <optional>

namespace movra {

struct MovraTextFormFieldConfig
{
    std::optional<QString> label;
    std::optional<QString> hint;
    std::optional<QString> helperText;
    MovraKeyboardType keyboardType = MovraKeyboardType::text;
    std::optional<MovraTextFieldAction> action;
    std::optional<MovraUnit> unit;
    bool isEnabled = true;
    std::optional<QString> value;
    std::function<void(const QString&)> onChanged;
    std::optional<MovraFormValidator> validator;
    bool obscure = false;
    std::optional<int> maxLines = 1;
    std::optional<int> minLines;
    QList<MovraInputFormatter> inputFormatters;
    MovraDisplayFormatter displayFormatter;
};

// A text field inside the form field frame: validated with its form and when focus leaves it,
// its message shown underneath.
class MovraTextFormField : public MovraFormField
{
    Q_OBJECT
public:
    explicit MovraTextFormField(MovraTextFormFieldConfig config, QWidget* parent = nullptr);

    // Date fields: date-and-time keyboard, no input filters.
    static MovraTextFormField* date(const std::optional<QString>& value, const QString& label,
                                    std::function<void(const QString&)> onChanged,
                                    MovraDisplayFormatter displayFormatter, std::optional<MovraFormValidator> validator,
                                    std::optional<QString> helperText = std::nullopt, bool isEnabled = true,
                                    QWidget* parent = nullptr);
    // Weight fields: decimal keyboard, unit kg, the weight input filter; always enabled.
    static MovraTextFormField* weight(const std::optional<QString>& value, const QString& label,
                                      std::function<void(const QString&)> onChanged,
                                      MovraDisplayFormatter displayFormatter,
                                      std::optional<MovraFormValidator> validator = std::nullopt,
                                      QWidget* parent = nullptr);
    // Multi-line fields: 3 lines on a large display, 4 on a medium one, 6 on a small one.
    static MovraTextFormField* multiline(DisplaySize displaySize, const std::optional<QString>& value,
                                         const QString& label, std::function<void(const QString&)> onChanged,
                                         bool isEnabled = true, QWidget* parent = nullptr);
    static int multilineLines(DisplaySize displaySize);

    // Rebuild with the page's new value (reaches both the frame and the input).
    void setTextValue(const std::optional<QString>& value);
    void setEnabledField(bool enabled);
    void setAction(std::optional<MovraTextFieldAction> action);

    MovraTextField* textField() const { return m_textField; }

private:
    MovraTextField* m_textField;
};

// The one-line search field: a search glyph while empty, a clear button once text is typed.
class MovraSearchBar : public QWidget
{
    Q_OBJECT
public:
    MovraSearchBar(const QString& label, const std::optional<QString>& searchText, const std::optional<QString>& hint,
                   std::function<void()> onClear, std::function<void(const QString&)> onChanged,
                   QWidget* parent = nullptr);

    void setSearchText(const std::optional<QString>& searchText);
    MovraTextFormField* field() const { return m_field; }

    // The clear glyph with its tooltip for a non-empty search text, else the search glyph that
    // does nothing.
    static MovraTextFieldAction actionFor(const std::optional<QString>& searchText, const ActionCallback& onClear);

private:
    MovraTextFormField* m_field;
    std::function<void()> m_onClear;
    ActionCallback m_clearCallback;
};

} // namespace movra
