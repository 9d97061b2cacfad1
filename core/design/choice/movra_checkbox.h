#pragma once

#include "core/design/buttons/button_style.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/form_field/movra_form_field_option.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace movra {

class MovraText;

struct CheckboxStates
{
    bool disabled = false;
    bool focused = false;
    bool checked = false;
    bool hovered = false;
};

struct CheckboxLook
{
    QRgb fill = 0;
    std::optional<BorderSide> border; // none: no outline
    QRgb checkMark = 0;
    bool operator==(const CheckboxLook&) const = default;
};

// The box's fill, outline and check mark by state; the first matching rule wins.
CheckboxLook resolveCheckboxLook(const CheckboxStates& states, const MovraThemeData& theme);

// A labelled check box. Without a callback it is drawn disabled and ignores taps and keys.
// Tapping the box or its label reports the negated value and moves the focus to the box.
class MovraCheckbox : public QWidget
{
    Q_OBJECT
public:
    MovraCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setValue(bool value);
    void setOnChanged(std::function<void(bool)> onChanged);
    // The label in another language (its owner's answer to QEvent::LanguageChange): the text
    // and the name screen readers announce change, the box and its value stay.
    void setLabel(const QString& label);
    bool value() const { return m_value; }
    bool isActive() const { return static_cast<bool>(m_onChanged); }
    // The focusable box.
    QWidget* box() const { return m_box; }
    MovraText* labelText() const { return m_label; }
    CheckboxStates states() const;
    // Draws the focused look without keyboard focus (the design gallery's still pictures).
    void setPreviewFocus(bool focused);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class CheckboxBox;
    void handleChanged();
    void refresh();

    bool m_value;
    std::function<void(bool)> m_onChanged;
    QWidget* m_box;
    MovraText* m_label;
    bool m_pressed = false;
    bool m_previewFocus = false;
};

// A set of independent check boxes, one per option, inside the form field frame.
class MovraCheckboxFormField : public MovraFormField
{
    Q_OBJECT
public:
    MovraCheckboxFormField(MovraFormFieldOptions options, const QString& label, bool enabled = true,
                           QWidget* parent = nullptr);

    // Rebuild with the page's options (their current values and callbacks).
    void setOptions(MovraFormFieldOptions options);
    void setGroupEnabled(bool enabled);
    const MovraFormFieldOptions& options() const { return m_options; }
    QList<MovraCheckbox*> checkboxes() const { return m_boxes; }

private:
    void rebuildBoxes();

    MovraFormFieldOptions m_options;
    bool m_enabled;
    QList<MovraCheckbox*> m_boxes;
};

} // namespace movra
