#pragma once

#include "core/design/form_field/movra_form_field.h"
#include "core/design/form_field/movra_form_field_option.h"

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

// A labelled, custom-drawn radio button. It never takes keyboard focus itself: its group does.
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
    bool isSelected() const { return value_ == groupValue_; }
    bool isActive() const { return static_cast<bool>(onChanged_); }
    const QVariant& value() const { return value_; }
    // 0 (not selected) to 1 (selected); moves with the toggle animation.
    double selectionProgress() const { return progress_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString label_;
    QVariant value_;
    QVariant groupValue_;
    std::function<void(const QVariant&)> onChanged_;
    QVariantAnimation* animation_;
    double progress_;
    bool hovered_ = false;
    bool pressed_ = false;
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

    int activeIndex() const { return activeIndex_; }
    bool groupHasFocus() const { return hasFocus_; }
    MovraFormField* field() const { return field_; }
    QList<MovraRadioButton*> buttons() const { return buttons_; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void select(const QVariant& value);
    void move(int step);
    void notifyChanged();
    void refresh();

    MovraFormFieldOptions options_;
    std::function<void(const QVariant&)> onChanged_;
    QVariant value_;
    int activeIndex_ = -1;
    bool hasFocus_ = false;
    MovraFormField* field_;
    QList<MovraRadioButton*> buttons_;
};

} // namespace movra
