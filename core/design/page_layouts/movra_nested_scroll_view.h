#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
class QWheelEvent;
class QVariantAnimation;

namespace movra {

// Where the collapsing header stands for a scroll offset.
struct CollapsingHeaderState
{
    double progress = 0; // 0 expanded .. 1 collapsed
    double height = 0;   // between the collapsed and the expanded height
    bool showsCollapsed = false;
    bool operator==(const CollapsingHeaderState&) const = default;
};
// progress = s / (expanded - collapsed) limited to 0..1; height = expanded - s limited to
// collapsed..expanded; the collapsed part shows once progress exceeds 0.5. An expanded part
// that is not taller than the collapsed one counts as already collapsed.
CollapsingHeaderState collapsingHeaderState(double shrinkOffset, double collapsedHeight, double expandedHeight);

// One scrolling page whose summary shrinks into a slim pinned header while the body scrolls
// up; a tap on the slim header scrolls back and expands the summary.
class MovraNestedScrollView : public QWidget
{
    Q_OBJECT
public:
    MovraNestedScrollView(QWidget* collapsedHeader, QWidget* expandedHeader, QWidget* body, QWidget* parent = nullptr);
    ~MovraNestedScrollView() override;

    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* header() const { return m_header; }
    QWidget* collapsedHeader() const { return m_collapsed; }
    QWidget* expandedHeader() const { return m_expanded; }
    // Heights in use (40 and 200 until the parts have been measured).
    int collapsedHeight() const { return m_collapsedHeight; }
    int expandedHeight() const { return m_expandedHeight; }
    CollapsingHeaderState headerState() const;
    // Scrolls back to the top over 200 ms (the tap on the slim header).
    void expand();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Whether a wheel event for `watched` folds the summary instead of scrolling the body.
    bool foldsFirst(QObject* watched, const QWheelEvent& wheel) const;
    void measure();
    void place();

    QScrollArea* m_scroll;
    QWidget* m_content;
    QWidget* m_spacer;
    QWidget* m_bodyBox;
    QWidget* m_header;
    QWidget* m_collapsed;
    QWidget* m_expanded;
    QWidget* m_body;
    int m_collapsedHeight = 40;
    int m_expandedHeight = 200;
    bool m_showingCollapsed = false;
    QVariantAnimation* m_fade = nullptr;
    QVariantAnimation* m_scrollBack = nullptr;
};

} // namespace movra
