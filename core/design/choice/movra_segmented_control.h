#pragma once

#include "core/design/form_field/movra_form_field_option.h"

#include <QVariant>
#include <QWidget>

#include <functional>

namespace movra {

// A row of mutually exclusive segments, one focus stop; the arrow keys move the selection and
// wrap around. Without a callback it is disabled: no taps, no keys, no focus stop.
class MovraSegmentedControlFormField : public QWidget
{
    Q_OBJECT
public:
    MovraSegmentedControlFormField(MovraFormFieldOptions options, QVariant value,
                                   std::function<void(const QVariant&)> onChanged, QWidget* parent = nullptr);

    // Rebuild with the page's value: the active segment follows a changed value.
    void setValue(const QVariant& value);
    void setOnChanged(std::function<void(const QVariant&)> onChanged);

    bool isEnabledControl() const { return static_cast<bool>(m_onChanged); }
    // The value of the active segment, or the page's value when there is none.
    QVariant value() const;
    int activeIndex() const { return m_activeIndex; }
    // The segment that holds the page's value (drawn selected), or -1.
    int selectedIndex() const;
    bool controlHasFocus() const { return m_hasFocus; }
    const MovraFormFieldOptions& options() const { return m_options; }
    QRect segmentRect(int index) const;
    // The label as the segment draws it: whole when it fits in its current style, else cut.
    QString shownLabel(int index) const;
    // Draws the focused look without keyboard focus (the design gallery's still pictures).
    void setPreviewFocus(bool focused)
    {
        m_hasFocus = focused;
        update();
    }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void initActiveIndex();
    void move(int step);
    void notifyChanged();
    int segmentAt(const QPoint& pos) const;
    int segmentContentWidth(int index) const;
    QRectF labelRect(int index) const;

    MovraFormFieldOptions m_options;
    QVariant m_pageValue;
    std::function<void(const QVariant&)> m_onChanged;
    int m_activeIndex = 0;
    bool m_hasFocus = false;
    int m_pressedSegment = -1;
};

} // namespace movra
