#include "core/design/surfaces/movra_surfaces.h"

#include "core/design/text/paragraph_layout.h"
#include "core/design/theme/toolkit_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace movra {

MovraTag::Look MovraTag::look(const MovraThemeData& theme)
{
    return {theme.typography.labelMedium.withHeight(1.4).withColor(theme.color.textSecondary),
            theme.color.surfaceVariant};
}

MovraTag::MovraTag(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {
ParagraphLayout tagParagraph(const QString& text, const MovraTag::Look& look)
{
    return ParagraphLayout({ParagraphLayout::Span{text, look.style, look.background, 0}}, true, std::nullopt,
                           Qt::AlignLeft);
}
} // namespace

const MovraTag::Look& MovraTag::currentLook() const
{
    const Look now = look(movraOf(this));
    if (!cache_.look || !(*cache_.look == now)) {
        cache_ = Cache{};
        cache_.look = now;
    }
    return *cache_.look;
}

QSize MovraTag::sizeHint() const
{
    const Look& shown = currentLook();
    if (!cache_.sizeHint) {
        const ParagraphLayout p = tagParagraph(text_, shown);
        const qreal w = p.naturalWidth();
        cache_.sizeHint = QSize(static_cast<int>(w), static_cast<int>(std::ceil(p.size(w).height())));
    }
    return *cache_.sizeHint;
}

int MovraTag::heightForWidth(int width) const
{
    const ParagraphLayout p = tagParagraph(text_, currentLook());
    if (!cache_.oneLine) {
        cache_.oneLine = p.oneLineWidth();
    }
    return static_cast<int>(std::ceil(p.size(width, *cache_.oneLine).height()));
}

void MovraTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    tagParagraph(text_, look(movraOf(this))).paint(painter, QRectF(rect()));
}

MovraDivider::MovraDivider(const Options& options, QWidget* parent) : QWidget(parent), options_(options)
{
    if (options_.horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(options_.thickness);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(options_.thickness);
    }
}

QRgb MovraDivider::resolvedColor() const
{
    return options_.color.value_or(movraOf(this).color.divider);
}

QSize MovraDivider::sizeHint() const
{
    return options_.horizontal ? QSize(options_.indent + options_.endIndent, options_.thickness)
                               : QSize(options_.thickness, options_.indent + options_.endIndent);
}

void MovraDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect r = rect();
    if (options_.horizontal) {
        r.adjust(options_.indent, 0, -options_.endIndent, 0);
    } else {
        r.adjust(0, options_.indent, 0, -options_.endIndent);
    }
    painter.fillRect(r, QColor::fromRgba(resolvedColor()));
}

MovraContainer::MovraContainer(QWidget* child, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    setChild(child);
    applyGeometry();
}

void MovraContainer::setChild(QWidget* child)
{
    if (child_ == child) {
        return;
    }
    if (child_ != nullptr) {
        layout()->removeWidget(child_);
        child_->deleteLater();
    }
    child_ = child;
    if (child_ != nullptr) {
        layout()->addWidget(child_);
    }
}

void MovraContainer::setOptions(Options options)
{
    options_ = std::move(options);
    applyGeometry();
    update();
}

void MovraContainer::applyGeometry()
{
    layout()->setContentsMargins(options_.insets);
    setMinimumSize(options_.minimumSize);
    setMaximumSize(options_.maximumSize);
    if (options_.width) {
        setFixedWidth(*options_.width);
    }
    if (options_.height) {
        setFixedHeight(*options_.height);
    }
    if (options_.shadows.empty()) {
        setGraphicsEffect(nullptr);
    } else {
        // One drop shadow is what the elevation levels carry.
        const BoxShadow& s = options_.shadows.front();
        auto* effect = new QGraphicsDropShadowEffect(this);
        effect->setColor(QColor::fromRgba(s.color));
        effect->setOffset(s.offset);
        effect->setBlurRadius(s.blurRadius);
        setGraphicsEffect(effect);
    }
}

QRgb MovraContainer::resolvedColor() const
{
    return options_.color.value_or(movraOf(this).color.surface);
}

void MovraContainer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<MovraContainerBorder> border = effectiveBorder();
    const double bw = border ? border->width : 0;
    const QRectF outer = QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(outer, options_.radius, options_.radius);
    painter.fillPath(path, QColor::fromRgba(resolvedColor()));
    if (border && bw > 0) {
        const QRectF inner = outer.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
        painter.setPen(QPen(QColor::fromRgba(border->color), bw));
        painter.setBrush(Qt::NoBrush);
        const double r = qMax(0.0, options_.radius - bw / 2);
        painter.drawRoundedRect(inner, r, r);
    }
}

MovraCard::MovraCard(QWidget* child, bool isBordered, QWidget* parent)
    : MovraContainer(child, {}, parent), bordered_(isBordered)
{
}

std::optional<MovraContainerBorder> MovraCard::effectiveBorder() const
{
    if (!bordered_) {
        return std::nullopt;
    }
    return MovraContainerBorder{1, movraOf(this).color.cardBorder};
}

} // namespace movra
