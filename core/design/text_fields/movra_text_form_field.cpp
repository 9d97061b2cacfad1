/*
 * Joins a validating form frame with the themed text input and builds variants for dates, weights,
 * multi-line text and searching. A typed text goes from the input to the frame and then to the
 * page's callback; a value from the page is given to the frame and then to the input. Validation
 * results go from the frame's signal to the input. Frame and input each receive the value and the
 * enabled state, so a change to either has to reach both.
 */
#include "core/design/text_fields/movra_text_form_field.h"

#include "kivo_localization/l10n.h"

#include <QVBoxLayout>

namespace movra {

namespace {

// No value becomes an invalid QVariant, while an empty string stays a valid one, so the two remain
// distinguishable.
QVariant toVariant(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

MovraFormFieldConfig frameConfig(const MovraTextFormFieldConfig& c)
{
    MovraFormFieldConfig f;
    // The configured label goes to the text input instead, in the constructor below.
    f.label = QString();
    f.validator = c.validator;
    f.enabled = c.isEnabled;
    f.helperText = c.helperText;
    f.isTextField = true;
    return f;
}

} // namespace

// The builder captures config by reference, so it may run only while this constructor does; the
// body relies on that too, fetching the finished input through control(). It copies from config
// instead of moving, because frameConfig and the object name read the same fields.
MovraTextFormField::MovraTextFormField(MovraTextFormFieldConfig config, QWidget* parent)
    : MovraFormField(
          [&config](MovraFormField* frame) -> QWidget* {
              MovraTextFieldConfig t;
              t.label = config.label;
              t.hint = config.hint;
              t.keyboardType = config.keyboardType;
              t.action = config.action;
              t.unit = config.unit;
              t.enabled = config.isEnabled;
              t.value = config.value;
              // The frame validates what is on screen: every typed text is its value at once,
              // whether or not the page passes it back, so a shown error goes with the keystroke
              // that makes the field valid.
              t.onChanged = [frame, onChanged = config.onChanged](const QString& text) {
                  // The frame is set first, so it already holds the new text when the page's
                  // callback runs and possibly calls back into this field.
                  frame->setValue(QVariant(text));
                  if (onChanged) {
                      onChanged(text);
                  }
              };
              // The input uses this only to mark the label; the checking is done by the frame,
              // which gets the same validator from frameConfig.
              t.validator = config.validator;
              t.obscure = config.obscure;
              t.maxLines = config.maxLines;
              t.minLines = config.minLines;
              t.inputFormatters = config.inputFormatters;
              t.displayFormatter = config.displayFormatter;
              t.selectAll = false;
              return new MovraTextField(std::move(t), frame);
          },
          toVariant(config.value), frameConfig(config), parent)
{
    // The cast gives null for any other control type, and the methods below use the pointer
    // unchecked, so the builder must keep returning a MovraTextField.
    m_textField = qobject_cast<MovraTextField*>(control());
    setObjectName(QStringLiteral("MovraTextFormField-") + config.label.value_or(QString()));
    // The result is read when the signal fires, not captured here, so the input gets the frame's
    // latest one.
    connect(this, &MovraFormField::validated, this, [this] { m_textField->setValidationResult(lastResult()); });
}

void MovraTextFormField::setTextValue(const std::optional<QString>& value)
{
    // Setting only the frame would validate the new value while the input still showed the old
    // one.
    setValue(toVariant(value));
    m_textField->setValue(value);
}

void MovraTextFormField::setEnabledField(bool enabled)
{
    setFieldEnabled(enabled);
    m_textField->setFieldEnabled(enabled);
}

void MovraTextFormField::setAction(std::optional<MovraTextFieldAction> action)
{
    m_textField->setAction(std::move(action));
}

// Typing is not filtered here; the tidy form comes from the caller's displayFormatter, for example
// dateDisplayFormatter. The parent owns the new field; with a null parent the caller must delete
// it or give it one.
MovraTextFormField* MovraTextFormField::date(const std::optional<QString>& value, const QString& label,
                                             std::function<void(const QString&)> onChanged,
                                             MovraDisplayFormatter displayFormatter,
                                             std::optional<MovraFormValidator> validator,
                                             std::optional<QString> helperText, bool isEnabled, QWidget* parent)
{
    MovraTextFormFieldConfig c;
    c.value = value;
    c.label = label;
    c.onChanged = std::move(onChanged);
    c.displayFormatter = std::move(displayFormatter);
    c.validator = std::move(validator);
    c.helperText = std::move(helperText);
    c.isEnabled = isEnabled;
    c.keyboardType = MovraKeyboardType::dateTime;
    return new MovraTextFormField(std::move(c), parent);
}

// The input filter cuts edits as they are typed, while displayFormatter shapes the text shown
// outside editing. Its decimal separator must be one the filter admits, or the tidied text could
// not be edited again.
MovraTextFormField* MovraTextFormField::weight(const std::optional<QString>& value, const QString& label,
                                               std::function<void(const QString&)> onChanged,
                                               MovraDisplayFormatter displayFormatter,
                                               std::optional<MovraFormValidator> validator, QWidget* parent)
{
    MovraTextFormFieldConfig c;
    c.value = value;
    c.label = label;
    c.onChanged = std::move(onChanged);
    c.displayFormatter = std::move(displayFormatter);
    c.validator = std::move(validator);
    c.keyboardType = MovraKeyboardType::numberWithDecimal;
    c.unit = MovraUnit::kg;
    c.inputFormatters = {weightInputFormatter()};
    return new MovraTextFormField(std::move(c), parent);
}

int MovraTextFormField::multilineLines(DisplaySize displaySize)
{
    switch (displaySize) {
    case DisplaySize::large: return 3;
    case DisplaySize::medium: return 4;
    case DisplaySize::small: return 6;
    }
    // Reached only by a value outside the listed sizes, which then gets the count of a large
    // display.
    return 3;
}

MovraTextFormField* MovraTextFormField::multiline(DisplaySize displaySize, const std::optional<QString>& value,
                                                  const QString& label, std::function<void(const QString&)> onChanged,
                                                  bool isEnabled, QWidget* parent)
{
    MovraTextFormFieldConfig c;
    c.value = value;
    c.label = label;
    c.onChanged = std::move(onChanged);
    c.isEnabled = isEnabled;
    c.keyboardType = MovraKeyboardType::multiline;
    c.maxLines = multilineLines(displaySize);
    // Equal limits fix the height: on a small display the input shows 6 lines however long the
    // text is, where no maximum would let it grow.
    c.minLines = c.maxLines;
    return new MovraTextFormField(std::move(c), parent);
}

// ---------------------------------------------------------------------------------------------

MovraTextFieldAction MovraSearchBar::actionFor(const std::optional<QString>& searchText, const ActionCallback& onClear)
{
    // A missing and an empty text both count as no search and get the search icon with an empty
    // callback. Any other text, even a single blank, gets the clear button.
    if (searchText && !searchText->isEmpty()) {
        return MovraTextFieldAction(glyphs::clear, onClear, L10n::current().tooltip_clear_serach_field());
    }
    return MovraTextFieldAction(glyphs::search, ActionCallback(), std::nullopt);
}

MovraSearchBar::MovraSearchBar(const QString& label, const std::optional<QString>& searchText,
                               const std::optional<QString>& hint, std::function<void()> onClear,
                               std::function<void(const QString&)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_onClear(std::move(onClear))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Calling an empty std::function throws, so the callback is wrapped only when there is one;
    // otherwise m_clearCallback keeps its default state. The lambda holds its own copy and does
    // not depend on this object.
    if (m_onClear) {
        auto clear = m_onClear;
        m_clearCallback = ActionCallback([clear] { clear(); });
    }
    MovraTextFormFieldConfig c;
    c.label = label;
    c.hint = hint;
    c.value = searchText;
    c.onChanged = std::move(onChanged);
    c.action = actionFor(searchText, m_clearCallback);
    m_field = new MovraTextFormField(std::move(c), this);
    l->addWidget(m_field);
}

// Typing or pressing clear only calls the page's callbacks; the icon changes when the page passes
// the resulting text back through here.
void MovraSearchBar::setSearchText(const std::optional<QString>& searchText)
{
    m_field->setTextValue(searchText);
    // The same callback object each time, so an unchanged state keeps the button as it is.
    m_field->setAction(actionFor(searchText, m_clearCallback));
}

} // namespace movra
