#pragma once

#include "core/design/form_field/movra_form_field.h"
#include "core/design/form_field/movra_form_field_option.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace movra {

class MovraText;

// Colours of the painted radio button.
struct RadioLook
{
    QRgb ring = 0;
    QRgb middle = 0;
    QRgb dot = 0;
    bool operator==(const RadioLook&) const = default;
};
RadioLook resolveRadioLook(bool disabled, bool selected, bool hovered, const MovraThemeData& theme);

// The wrap-around move of a choice group: (index + step) modulo n as a non-negative remainder.
// A group without options stays where it is.
int wrappedIndex(int index, int step, int count);

// A labelled, custom-drawn radio button. It takes keyboard focus only as the stop of a
// MovraRadioGroup; inside a form field the field is the stop.
// Tapping it reports its value unless it is already selected.
class MovraRadioButton : public QWidget
{
    Q_OBJECT
public:
    MovraRadioButton(const QString& label, QVariant value, QVariant groupValue,
                     std::function<void(const QVariant&)> onChanged, QWidget* parent = nullptr);
    ~MovraRadioButton() override;

    void setGroupValue(const QVariant& groupValue);
    void setOnChanged(std::function<void(const QVariant&)> onChanged);
    bool isSelected() const { return m_value == m_groupValue; }
    bool isActive() const { return static_cast<bool>(m_onChanged); }
    const QVariant& value() const { return m_value; }
    // Reports this button's value, as a tap does: only while active and not yet chosen.
    void choose();
    // 0 (not selected) to 1 (selected); moves with the toggle animation.
    double selectionProgress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString m_label;
    QVariant m_value;
    QVariant m_groupValue;
    std::function<void(const QVariant&)> m_onChanged;
    QVariantAnimation* m_animation;
    double m_progress;
    bool m_hovered = false;
    bool m_pressed = false;
};

// Radio buttons that choose among themselves wherever they stand (the cells of a table row): one
// stop of the focus traversal, the chosen button (the first while none is), marked while it has
// the focus; the arrow keys choose the next (previous) button, wrapping round, and take the focus
// with them. Each button reports the choice through its own callback.
class MovraRadioGroup : public QObject
{
    Q_OBJECT
public:
    MovraRadioGroup(const QList<MovraRadioButton*>& buttons, QObject* parent);

    // The button that Tab stops at.
    MovraRadioButton* stop() const;
    // The group `button` belongs to, or null.
    static MovraRadioGroup* of(const QWidget* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QList<QPointer<MovraRadioButton>> m_buttons;
};

// One radio button per option inside the form field frame; the group is one focus stop and
// the arrow keys move the selection, wrapping around.
class MovraRadioButtonFormField : public QWidget
{
    Q_OBJECT
public:
    MovraRadioButtonFormField(MovraFormFieldOptions options, std::function<void(const QVariant&)> onChanged,
                              const QString& label, ValidatorList validators, QVariant value,
                              QWidget* parent = nullptr);

    // Rebuild with the page's value; the position that the keys move from stays where taps and
    // keys last put it.
    void setValue(const QVariant& value);
    void setOnChanged(std::function<void(const QVariant&)> onChanged);

    int activeIndex() const { return m_activeIndex; }
    bool groupHasFocus() const { return m_hasFocus; }
    MovraFormField* field() const { return m_field; }
    QList<MovraRadioButton*> buttons() const { return m_buttons; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(const QVariant& value);
    void move(int step);
    void notifyChanged();
    void refresh();

    MovraFormFieldOptions m_options;
    std::function<void(const QVariant&)> m_onChanged;
    QVariant m_value;
    int m_activeIndex = -1;
    bool m_hasFocus = false;
    MovraFormField* m_field;
    QList<MovraRadioButton*> m_buttons;
};

} // namespace movra
