#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class QScrollArea;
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

    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* header() const { return header_; }
    QWidget* collapsedHeader() const { return collapsed_; }
    QWidget* expandedHeader() const { return expanded_; }
    // Heights in use (40 and 200 until the parts have been measured).
    int collapsedHeight() const { return collapsedHeight_; }
    int expandedHeight() const { return expandedHeight_; }
    CollapsingHeaderState headerState() const;
    // Scrolls back to the top over 200 ms (the tap on the slim header).
    void expand();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void measure();
    void place();

    QScrollArea* scroll_;
    QWidget* content_;
    QWidget* spacer_;
    QWidget* bodyBox_;
    QWidget* header_;
    QWidget* collapsed_;
    QWidget* expanded_;
    QWidget* body_;
    int collapsedHeight_ = 40;
    int expandedHeight_ = 200;
    bool showingCollapsed_ = false;
    QVariantAnimation* fade_ = nullptr;
    QVariantAnimation* scrollBack_ = nullptr;
};

} // namespace movra
