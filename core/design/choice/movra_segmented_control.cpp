/*
 * Draws a row of equal segments and lets taps and arrow keys pick one. Two positions are kept
 * apart: the page's value decides which segment is filled as chosen, while m_activeIndex, moved by
 * taps and keys, decides the text style. Both kinds of input set m_activeIndex first and then
 * report through notifyChanged(); the fill moves when the page answers with setValue(). Painting
 * and hit testing share segmentRect(), and drawing and cutting a label share labelRect().
 */
#include "core/design/choice/movra_segmented_control.h"

#include "core/design/choice/movra_radio_button.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/text/movra_text_style.h"
#include "core/design/focus/focus_frames.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace movra {

namespace {

constexpr int kPadH = 16;
constexpr int kPadTop = 14;
constexpr int kPadBottom = 15;
constexpr int kMinHeight = 32;
constexpr int kIconGap = 8;

} // namespace

MovraSegmentedControlFormField::MovraSegmentedControlFormField(MovraFormFieldOptions options, QVariant value,
                                                               std::function<void(const QVariant&)> onChanged,
                                                               QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_pageValue(std::move(value))
    , m_onChanged(std::move(onChanged))
{
    ensureDesignResources();
    // The suffix is the type of the initial value: an int gives
    // MovraSegmentedControlFormField-int.
    setObjectName(QStringLiteral("MovraSegmentedControlFormField-") + QString::fromLatin1(m_pageValue.typeName()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    initActiveIndex();
    new ActionDetector(this,
                       {{QKeyCombination(Qt::Key_Right), Intent::directionalFocusRight},
                        {QKeyCombination(Qt::Key_Down), Intent::directionalFocusDown},
                        {QKeyCombination(Qt::Key_Left), Intent::directionalFocusLeft},
                        {QKeyCombination(Qt::Key_Up), Intent::directionalFocusUp}},
                       {{Intent::directionalFocusRight, [this] { move(1); }},
                        {Intent::directionalFocusDown, [this] { move(1); }},
                        {Intent::directionalFocusLeft, [this] { move(-1); }},
                        {Intent::directionalFocusUp, [this] { move(-1); }}});
    FocusFrames::watch(this, [this] {
        if (m_hasFocus) {
            update();
        }
    });
    // Applies the focus policy and cursor that belong to the callback already stored; the argument
    // is a copy that is moved back into the member.
    setOnChanged(m_onChanged);
}

// Without a match the position is 0, whereas selectedIndex() gives -1: no segment is drawn chosen,
// yet the keys have a place to start from.
void MovraSegmentedControlFormField::initActiveIndex()
{
    m_activeIndex = 0;
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == m_pageValue) {
            m_activeIndex = i;
            break;
        }
    }
}

void MovraSegmentedControlFormField::setValue(const QVariant& value)
{
    // An equal value leaves m_activeIndex where keys or taps put it, even if the page did not take
    // their choice over.
    if (value == m_pageValue) {
        return;
    }
    m_pageValue = value;
    initActiveIndex();
    update();
}

void MovraSegmentedControlFormField::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    m_onChanged = std::move(onChanged);
    setFocusPolicy(isEnabledControl() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isEnabledControl() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Changing the policy does not take the focus away, so a control disabled while focused gives
    // it up here; focusOutEvent() then resets m_hasFocus.
    if (!isEnabledControl() && hasFocus()) {
        clearFocus();
    }
    update();
}

QVariant MovraSegmentedControlFormField::value() const
{
    if (m_activeIndex >= 0 && m_activeIndex < m_options.size()) {
        return m_options[m_activeIndex].value;
    }
    return m_pageValue;
}

int MovraSegmentedControlFormField::selectedIndex() const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == m_pageValue) {
            return i;
        }
    }
    return -1;
}

// The position moves before the report because notifyChanged() reads it through value(). The
// callback may delete the control, hence the check before update().
void MovraSegmentedControlFormField::move(int step)
{
    if (!isEnabledControl() || m_options.isEmpty()) {
        return;
    }
    m_activeIndex = wrappedIndex(m_activeIndex, step, int(m_options.size()));
    QPointer<MovraSegmentedControlFormField> self(this);
    notifyChanged();
    if (self) {
        update();
    }
}

void MovraSegmentedControlFormField::notifyChanged()
{
    if (m_onChanged) {
        // Runs a copy, since the callback may replace m_onChanged or delete the control during the
        // call.
        const auto callback = m_onChanged;
        callback(value());
    }
}

// Measures each label in headlineSmall, the style of the active segment, so the widths stay put as
// the position moves. An icon 20 wide and a label of 40.3 give 20 + 8 + 41 = 69.
int MovraSegmentedControlFormField::segmentContentWidth(int index) const
{
    const MovraThemeData& t = movraOf(this);
    const MovraFormFieldOption& o = m_options[index];
    int w = 0;
    if (o.icon) {
        w += iconSizePixels(IconSize::m);
    }
    if (!o.label.isEmpty()) {
        // Rounded up: a label measured a fraction short is cut by the ellipsis when drawn.
        const QFontMetricsF fm(t.typography.headlineSmall.font());
        w += (w > 0 ? kIconGap : 0) + int(std::ceil(fm.horizontalAdvance(o.label)));
    }
    return w;
}

// Runs from the start of the centred text to the right padding. A segment 200 wide at 0, with 60
// of content and no icon, has x = 99 - 30 = 69 and width 115, ending at 184. The + 1 is needed
// because QRect::right() is the last pixel, not the edge.
QRectF MovraSegmentedControlFormField::labelRect(int index) const
{
    const QRect r = segmentRect(index);
    const QRect content = r.adjusted(kPadH, kPadTop, -kPadH, -kPadBottom);
    const int cw = std::min(segmentContentWidth(index), content.width());
    int x = r.center().x() - cw / 2;
    if (m_options[index].icon) {
        x += iconSizePixels(IconSize::m) + kIconGap;
    }
    return QRectF(x, r.top(), r.right() - x - kPadH + 1, r.height());
}

// Measures in the style that paintEvent() draws with, which differs for the active segment. The
// 0.01 keeps a rounding error from cutting a label that fits.
QString MovraSegmentedControlFormField::shownLabel(int index) const
{
    if (index < 0 || index >= m_options.size()) {
        return {};
    }
    const MovraFormFieldOption& o = m_options[index];
    const TextStyle& s = typographyStyle(movraOf(this).typography,
                                         index == m_activeIndex ? TextLevel::headlineSmall : TextLevel::bodyLarge);
    const QFontMetricsF fm(s.font());
    const qreal room = labelRect(index).width();
    return fm.horizontalAdvance(o.label) <= room + 0.01 ? o.label : fm.elidedText(o.label, Qt::ElideRight, room);
}

// The widest segment sets the width for all: contents of 60 and 90 give 2 * (90 + 32) = 244. A
// line height of 24 gives 14 + 24 + 15 = 53.
QSize MovraSegmentedControlFormField::sizeHint() const
{
    const MovraThemeData& t = movraOf(this);
    int w = 0;
    for (int i = 0; i < m_options.size(); ++i) {
        w = std::max(w, segmentContentWidth(i) + 2 * kPadH);
    }
    const int line = int(std::ceil(t.typography.bodyLarge.lineHeightPixels()));
    const int h = std::max(kMinHeight, kPadTop + line + kPadBottom);
    return {int(w * std::max<qsizetype>(1, m_options.size())), h};
}

// Counts the padding alone, so a layout may squeeze the control below its hint; shownLabel() then
// cuts the labels.
QSize MovraSegmentedControlFormField::minimumSizeHint() const
{
    return {int(m_options.size()) * 2 * kPadH, sizeHint().height()};
}

// Both edges come from one formula, so each segment ends where the next begins and the division
// leaves no gap: width 100 in three parts gives the edges 0, 33, 66 and 100.
QRect MovraSegmentedControlFormField::segmentRect(int index) const
{
    const int n = int(m_options.size());
    if (n == 0 || index < 0 || index >= n) {
        return {};
    }
    const int x0 = index * width() / n;
    const int x1 = (index + 1) * width() / n;
    return QRect(x0, 0, x1 - x0, height());
}

int MovraSegmentedControlFormField::segmentAt(const QPoint& pos) const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (segmentRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void MovraSegmentedControlFormField::mousePressEvent(QMouseEvent* event)
{
    m_pressedSegment = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    event->accept();
}

void MovraSegmentedControlFormField::mouseReleaseEvent(QMouseEvent* event)
{
    const int segment = segmentAt(event->position().toPoint());
    // Press and release must hit the same segment; sliding to another one cancels the tap.
    const bool tapped = m_pressedSegment >= 0 && segment == m_pressedSegment;
    m_pressedSegment = -1;
    if (!tapped || !isEnabledControl()) {
        return;
    }
    const QVariant tappedValue = m_options[segment].value;
    // Options with equal values resolve to the first of them, as in initActiveIndex().
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == tappedValue) {
            m_activeIndex = i;
            break;
        }
    }
    QPointer<MovraSegmentedControlFormField> self(this);
    notifyChanged();
    if (self) {
        setFocus(Qt::MouseFocusReason);
        update();
    }
}

void MovraSegmentedControlFormField::focusInEvent(QFocusEvent* event)
{
    m_hasFocus = true;
    update();
    QWidget::focusInEvent(event);
}

void MovraSegmentedControlFormField::focusOutEvent(QFocusEvent* event)
{
    m_hasFocus = false;
    update();
    QWidget::focusOutEvent(event);
}

bool MovraSegmentedControlFormField::event(QEvent* event)
{
    // The size hints depend on the theme's fonts, so the layout has to ask for them again.
    if (event->type() == themeChangeEventType()) {
        updateGeometry();
        update();
    }
    return QWidget::event(event);
}

void MovraSegmentedControlFormField::paintEvent(QPaintEvent*)
{
    const MovraThemeData& t = movraOf(this);
    const bool enabled = isEnabledControl();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The real focus is framed while focus frames are drawn; a preview's always.
    const bool framed = m_hasFocus && (!hasFocus() || FocusFrames::shown());
    const double bw = framed ? 2 : 1;
    // The stroke is inset by half its width to stay inside the widget: 2 wide is inset by 1 and
    // drawn with radius 3, which puts its outer edge on the clip's radius of 4.
    const QRectF outer = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    p.save();
    // Rounds off the corners of the square fills. The clip is dropped again before the frame is
    // drawn over their edges.
    p.setClipPath(clip);
    const int selected = selectedIndex();
    for (int i = 0; i < m_options.size(); ++i) {
        const QRect r = segmentRect(i);
        // The chosen side stands at 3:1 against the others, enabled or not.
        const bool chosen = i == selected;
        QRgb bg = enabled ? t.color.surface : t.color.disabled;
        if (chosen) {
            bg = chosenSegmentFill(t.color, enabled);
        }
        p.fillRect(r, QColor::fromRgba(bg));
        // White on the brand colour as designed, where it reads; else black or white.
        const QRgb chosenLabel = enabled && contrastRatio(t.color.white, bg) >= kControlContrast ? t.color.white
                                                                                                 : labelOn(bg);
        // The line lies half a pixel on each side of the border, so it has to follow the fills of
        // both neighbours.
        if (i > 0) {
            p.fillRect(QRectF(r.left() - 0.5, 0, 1, height()), QColor::fromRgba(controlOutline(t.color)));
        }
        const MovraFormFieldOption& o = m_options[i];
        // Until the page answers a key press, the active segment can differ from the chosen one:
        // the font follows the active, the fill the chosen.
        const bool active = i == m_activeIndex;
        const QRect content = r.adjusted(kPadH, kPadTop, -kPadH, -kPadBottom);
        const int cw = std::min(segmentContentWidth(i), content.width());
        int x = r.center().x() - cw / 2;
        if (o.icon) {
            const int s = iconSizePixels(IconSize::m);
            const QRgb ic = chosen
                                ? chosenLabel
                                : iconColorValue(active ? IconColor::textWhite : IconColor::textSelectionOff, t.color);
            IconFont::paint(p, QRectF(x, r.center().y() - s / 2.0, s, s), *o.icon, QColor::fromRgba(ic));
            x += s + kIconGap;
        }
        if (!o.label.isEmpty()) {
            const TextStyle& s =
                typographyStyle(t.typography, active ? TextLevel::headlineSmall : TextLevel::bodyLarge);
            TextColor tc = TextColor::selectionOff;
            if (active) {
                tc = enabled ? TextColor::white : TextColor::secondary;
            } else if (!enabled) {
                tc = TextColor::placeholder;
            }
            p.setFont(s.font());
            p.setPen(QColor::fromRgba(chosen ? chosenLabel : movraTextColor(tc, std::nullopt, t.color)));
            p.drawText(labelRect(i), Qt::AlignLeft | Qt::AlignVCenter, shownLabel(i));
        }
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(framed ? t.color.focus : controlOutline(t.color)), bw));
    p.drawRoundedRect(outer, 4 - bw / 2, 4 - bw / 2);
}

} // namespace movra
