#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/validation/movra_form_validator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace movra {

class MovraButton;
struct MovraThemeData;

enum class MovraUnit { kg, g };
// The catalogue's unit word: "kg", "g".
QString movraUnitName(MovraUnit unit);

enum class MovraKeyboardType { text, numberWithDecimal, dateTime, multiline };

// The icon button at the right end of a text field; its icon is required when it is shown.
class MovraTextFieldAction : public MovraButtonAction
{
public:
    MovraTextFieldAction(std::optional<IconGlyph> icon, ActionCallback onPressed, std::optional<QString> tooltip = {})
        : MovraButtonAction({}, std::move(onPressed), icon, std::move(tooltip))
    {
    }
};

// Keeps what may stay of an edited text (the weight filter cuts what breaks its pattern).
using MovraInputFormatter = std::function<QString(const QString& text)>;
// The tidy form of a value, shown while the field is not edited; none keeps the text.
using MovraDisplayFormatter = std::function<std::optional<QString>(const QString& text)>;

struct MovraTextFieldConfig
{
    std::optional<QString> label;
    std::optional<QString> hint;
    MovraKeyboardType keyboardType = MovraKeyboardType::text;
    std::optional<MovraTextFieldAction> action;
    std::optional<MovraButtonAction> secondaryAction;
    // Whether the secondary action is a Tab stop of its own; a choice field's arrow is not (the
    // field opens its list with Down).
    bool secondaryActionIsStop = true;
    std::optional<MovraUnit> unit;
    bool enabled = true;
    std::optional<QString> value;
    std::function<void(const QString&)> onChanged;
    std::optional<MovraFormValidator> validator; // decides the "*" of the label only
    bool obscure = false;
    std::optional<int> maxLines = 1; // none: the input grows with its text
    std::optional<int> minLines;
    QList<MovraInputFormatter> inputFormatters;
    MovraDisplayFormatter displayFormatter;
    std::optional<FormValidationResult> validationResult;
    bool selectAll = false;
};

// The themed text input: floating label, hint, unit and up to two icon actions at its right
// end. The page owns the value: edits are reported through onChanged and come back through
// setValue. While the field is not focused it shows the display formatter's form of the value;
// leaving the field reports that tidied (and trimmed) text once.
class MovraTextField : public QWidget
{
    Q_OBJECT
public:
    explicit MovraTextField(MovraTextFieldConfig config, QWidget* parent = nullptr);
    ~MovraTextField() override;

    // Rebuild with a new value from the page. While focused the value is shown as it is,
    // otherwise display-formatted; the caret keeps its place (at the end when it was there).
    void setValue(const std::optional<QString>& value);
    void setValidationResult(const std::optional<FormValidationResult>& result);
    void setFieldEnabled(bool enabled);
    void setAction(std::optional<MovraTextFieldAction> action);
    void setLabel(std::optional<QString> label);
    void setValidator(std::optional<MovraFormValidator> validator);
    void setOnChanged(std::function<void(const QString&)> onChanged);
    // Draws the focused look without keyboard focus (the design gallery's still pictures).
    void setPreviewFocus(bool focused);

    const MovraTextFieldConfig& config() const { return m_config; }
    QString text() const;
    // The editing widget (QLineEdit, or QPlainTextEdit when multi-line): the focus target.
    QWidget* editor() const;
    QLineEdit* lineEdit() const { return m_line; }
    QPlainTextEdit* plainTextEdit() const { return m_plain; }
    MovraButton* actionButton() const { return m_actionButton; }
    MovraButton* secondaryButton() const { return m_secondaryButton; }

    bool hasLabel() const;
    bool isRequired() const;
    QString labelOptionalOrRequired() const;
    bool isMultiline() const;
    bool hasSuffixRow() const;
    bool isEditorFocused() const;
    // A one-line value longer than the field, shown with an ellipsis while nobody edits it.
    bool isValueElided() const;
    std::optional<QRgb> stateColor() const;
    // Lines shown by a multi-line input (its fixed count, or the current count when growing).
    int visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<QString> shownTextFor(const std::optional<QString>& value) const;
    void applyText(const QString& text);
    void showBeginning();
    void onEdited();
    void onFocusChange(bool focused);
    void buildSuffix();
    void applyLook();
    void layoutParts();
    int editorHeight() const;
    int suffixWidth() const;
    bool labelFloats() const;

    MovraTextFieldConfig m_config;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_plain = nullptr;
    QWidget* m_suffix = nullptr;
    MovraButton* m_actionButton = nullptr;
    QWidget* m_divider = nullptr;
    MovraButton* m_secondaryButton = nullptr;
    QString m_lastText;
    bool m_focused = false;
    bool m_tidying = false;    // reporting the tidy form of the text on leaving the field
    bool m_caretHomed = false; // the caret was put before the text only to show its beginning
    bool m_applying = false;
};

// The text of a one-line field: line breaks at either end removed, a run of them inside
// replaced by one blank.
QString withoutLineBreaks(const QString& text);

// Display formatter of date fields: a text that reads as a date (IntlFormatter::parseDate)
// is shown in the format; anything else stays as typed.
MovraDisplayFormatter dateDisplayFormatter(const DateTimeFormat& format);
// Display formatter of weight fields: a number is shown with exactly three decimals, using the
// decimal separator the weight input filter admits; anything else stays as typed.
MovraDisplayFormatter weightDisplayFormatter(const QString& decimalSeparator);
MovraDisplayFormatter weightDisplayFormatter();
// The weight input filter as a text-field formatter.
MovraInputFormatter weightInputFormatter();

} // namespace movra
