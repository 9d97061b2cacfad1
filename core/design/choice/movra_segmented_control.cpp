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
    : QWidget(parent), options_(std::move(options)), pageValue_(std::move(value)), onChanged_(std::move(onChanged))
{
    ensureDesignResources();
    setObjectName(QStringLiteral("MovraSegmentedControlFormField-") + QString::fromLatin1(pageValue_.typeName()));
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
        if (hasFocus_) {
            update();
        }
    });
    setOnChanged(onChanged_);
}

void MovraSegmentedControlFormField::initActiveIndex()
{
    activeIndex_ = 0;
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].value == pageValue_) {
            activeIndex_ = i;
            break;
        }
    }
}

void MovraSegmentedControlFormField::setValue(const QVariant& value)
{
    if (value == pageValue_) {
        return;
    }
    pageValue_ = value;
    initActiveIndex();
    update();
}

void MovraSegmentedControlFormField::setOnChanged(std::function<void(const QVariant&)> onChanged)
{
    onChanged_ = std::move(onChanged);
    setFocusPolicy(isEnabledControl() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isEnabledControl() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!isEnabledControl() && hasFocus()) {
        clearFocus();
    }
    update();
}

QVariant MovraSegmentedControlFormField::value() const
{
    if (activeIndex_ >= 0 && activeIndex_ < options_.size()) {
        return options_[activeIndex_].value;
    }
    return pageValue_;
}

int MovraSegmentedControlFormField::selectedIndex() const
{
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].value == pageValue_) {
            return i;
        }
    }
    return -1;
}

void MovraSegmentedControlFormField::move(int step)
{
    if (!isEnabledControl() || options_.isEmpty()) {
        return;
    }
    activeIndex_ = wrappedIndex(activeIndex_, step, int(options_.size()));
    QPointer<MovraSegmentedControlFormField> self(this);
    notifyChanged();
    if (self) {
        update();
    }
}

void MovraSegmentedControlFormField::notifyChanged()
{
    if (onChanged_) {
        const auto callback = onChanged_;
        callback(value());
    }
}

int MovraSegmentedControlFormField::segmentContentWidth(int index) const
{
    const MovraThemeData& t = movraOf(this);
    const MovraFormFieldOption& o = options_[index];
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

QRectF MovraSegmentedControlFormField::labelRect(int index) const
{
    const QRect r = segmentRect(index);
    const QRect content = r.adjusted(kPadH, kPadTop, -kPadH, -kPadBottom);
    const int cw = std::min(segmentContentWidth(index), content.width());
    int x = r.center().x() - cw / 2;
    if (options_[index].icon) {
        x += iconSizePixels(IconSize::m) + kIconGap;
    }
    return QRectF(x, r.top(), r.right() - x - kPadH + 1, r.height());
}

QString MovraSegmentedControlFormField::shownLabel(int index) const
{
    if (index < 0 || index >= options_.size()) {
        return {};
    }
    const MovraFormFieldOption& o = options_[index];
    const TextStyle& s =
        typographyStyle(movraOf(this).typography, index == activeIndex_ ? TextLevel::headlineSmall : TextLevel::bodyLarge);
    const QFontMetricsF fm(s.font());
    const qreal room = labelRect(index).width();
    return fm.horizontalAdvance(o.label) <= room + 0.01 ? o.label : fm.elidedText(o.label, Qt::ElideRight, room);
}

QSize MovraSegmentedControlFormField::sizeHint() const
{
    const MovraThemeData& t = movraOf(this);
    int w = 0;
    for (int i = 0; i < options_.size(); ++i) {
        w = std::max(w, segmentContentWidth(i) + 2 * kPadH);
    }
    const int line = int(std::ceil(t.typography.bodyLarge.lineHeightPixels()));
    const int h = std::max(kMinHeight, kPadTop + line + kPadBottom);
    return {int(w * std::max<qsizetype>(1, options_.size())), h};
}

QSize MovraSegmentedControlFormField::minimumSizeHint() const
{
    return {int(options_.size()) * 2 * kPadH, sizeHint().height()};
}

QRect MovraSegmentedControlFormField::segmentRect(int index) const
{
    const int n = int(options_.size());
    if (n == 0 || index < 0 || index >= n) {
        return {};
    }
    const int x0 = index * width() / n;
    const int x1 = (index + 1) * width() / n;
    return QRect(x0, 0, x1 - x0, height());
}

int MovraSegmentedControlFormField::segmentAt(const QPoint& pos) const
{
    for (int i = 0; i < options_.size(); ++i) {
        if (segmentRect(i).contains(pos)) {
            return i;
        }
    }
    return -1;
}

void MovraSegmentedControlFormField::mousePressEvent(QMouseEvent* event)
{
    pressedSegment_ = event->button() == Qt::LeftButton ? segmentAt(event->position().toPoint()) : -1;
    event->accept();
}

void MovraSegmentedControlFormField::mouseReleaseEvent(QMouseEvent* event)
{
    const int segment = segmentAt(event->position().toPoint());
    const bool tapped = pressedSegment_ >= 0 && segment == pressedSegment_;
    pressedSegment_ = -1;
    if (!tapped || !isEnabledControl()) {
        return;
    }
    const QVariant tappedValue = options_[segment].value;
    for (int i = 0; i < options_.size(); ++i) {
        if (options_[i].value == tappedValue) {
            activeIndex_ = i;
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
    hasFocus_ = true;
    update();
    QWidget::focusInEvent(event);
}

void MovraSegmentedControlFormField::focusOutEvent(QFocusEvent* event)
{
    hasFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

bool MovraSegmentedControlFormField::event(QEvent* event)
{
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
    const bool framed = hasFocus_ && (!hasFocus() || FocusFrames::shown());
    const double bw = framed ? 2 : 1;
    const QRectF outer = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    p.save();
    p.setClipPath(clip);
    const int selected = selectedIndex();
    for (int i = 0; i < options_.size(); ++i) {
        const QRect r = segmentRect(i);
        QRgb bg = t.color.surface;
        if (!enabled) {
            bg = t.color.disabled;
        } else if (i == selected) {
            bg = t.color.primary;
        }
        p.fillRect(r, QColor::fromRgba(bg));
        if (i > 0) {
            p.fillRect(QRectF(r.left() - 0.5, 0, 1, height()), QColor::fromRgba(t.color.border));
        }
        const MovraFormFieldOption& o = options_[i];
        const bool active = i == activeIndex_;
        const QRect content = r.adjusted(kPadH, kPadTop, -kPadH, -kPadBottom);
        const int cw = std::min(segmentContentWidth(i), content.width());
        int x = r.center().x() - cw / 2;
        if (o.icon) {
            const int s = iconSizePixels(IconSize::m);
            const QRgb ic = iconColorValue(active ? IconColor::textWhite : IconColor::textSelectionOff, t.color);
            IconFont::paint(p, QRectF(x, r.center().y() - s / 2.0, s, s), *o.icon, QColor::fromRgba(ic));
            x += s + kIconGap;
        }
        if (!o.label.isEmpty()) {
            const TextStyle& s = typographyStyle(t.typography, active ? TextLevel::headlineSmall : TextLevel::bodyLarge);
            TextColor tc = TextColor::selectionOff;
            if (active) {
                tc = enabled ? TextColor::white : TextColor::secondary;
            } else if (!enabled) {
                tc = TextColor::placeholder;
            }
            p.setFont(s.font());
            p.setPen(QColor::fromRgba(movraTextColor(tc, std::nullopt, t.color)));
            p.drawText(labelRect(i), Qt::AlignLeft | Qt::AlignVCenter, shownLabel(i));
        }
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(framed ? t.color.focus : t.color.border), bw));
    p.drawRoundedRect(outer, 4 - bw / 2, 4 - bw / 2);
}

} // namespace movra
