#pragma once

#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace movra {

// The keyboard-focus outline: a 2-pixel `focus` border with radius 4, drawn over the child
// (inside) or 2 pixels beyond each edge behind it (outside). It ignores the pointer, and shows
// only while focus frames are drawn (FocusFrames).
class MovraFocusIndicator : public QObject
{
    Q_OBJECT
public:
    MovraFocusIndicator(QWidget* child, bool isInside, QObject* parent = nullptr);
    ~MovraFocusIndicator() override;

    void setHasFocus(bool hasFocus);
    // The owner's flag; whether the outline shows also depends on FocusFrames.
    bool hasFocus() const { return m_hasFocus; }
    bool isInside() const { return m_inside; }
    // Follow the child's own keyboard focus instead of an owner's flag.
    void followChildFocus();

    // The outline's rectangle for a child of the given geometry, in the child's parent.
    static QRectF outlineRect(const QRectF& childGeometry, bool isInside);
    QWidget* outlineWidget() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_child;
    QPointer<QWidget> m_outline;
    bool m_inside;
    bool m_hasFocus = false;
    bool m_follow = false;
};

} // namespace movra
