#include "core/design/text/movra_text.h"

#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

namespace movra {

void ElidedToolTip::update(QWidget* widget, bool elided, const QString& whole)
{
    if (!owned_ && !widget->toolTip().isEmpty()) {
        return;
    }
    owned_ = elided;
    const QString shown = elided ? whole : QString();
    if (widget->toolTip() != shown) {
        widget->setToolTip(shown);
    }
}

MovraText::MovraText(MovraTextDef def, QWidget* parent) : QWidget(parent), def_(std::move(def))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // What is painted is the widget's whole content: assistive technology reads it here.
    setAccessibleName(def_.text);
}

MovraText::MovraText(const QString& text, TextLevel level, QWidget* parent)
    : MovraText(MovraTextDef::make(text, level), parent)
{
}

void MovraText::refreshCache() const
{
    std::shared_ptr<const ToolkitTheme> theme = toolkitThemeOf(this);
    if (cache_.theme == theme) {
        return;
    }
    const TextStyle style = def_.coloredStyle(theme->movra());
    if (cache_.style != style) {
        cache_ = Cache{};
        cache_.style = style;
    }
    cache_.theme = std::move(theme);
}

void MovraText::setDef(MovraTextDef def)
{
    // Owners hand the same definition again when something else of theirs changed: that costs
    // no layout and no paint.
    if (def == def_) {
        return;
    }
    def_ = std::move(def);
    setAccessibleName(def_.text);
    cache_ = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraText::setText(const QString& text)
{
    if (def_.text == text) {
        return;
    }
    def_.text = text;
    setAccessibleName(text);
    cache_ = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraText::updateElidedToolTip()
{
    // Only a text with a line limit, or one that does not wrap, can be cut.
    const bool mayBeCut = def_.maxLines.has_value() || !def_.softWrap;
    elidedToolTip_.update(this, mayBeCut && width() > 0 && isElided(), def_.text);
}

void MovraText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateElidedToolTip();
}

TextStyle MovraText::resolvedStyle() const
{
    return def_.coloredStyle(movraOf(this));
}

ParagraphLayout MovraText::paragraph() const
{
    return ParagraphLayout({ParagraphLayout::Span{def_.text, resolvedStyle(), std::nullopt, 0}}, def_.softWrap,
                           def_.maxLines, def_.textAlign);
}

int MovraText::lineCount() const
{
    return paragraph().lineCount(width());
}

const std::optional<qreal>& MovraText::oneLineWidth(const ParagraphLayout& paragraph) const
{
    if (!cache_.oneLine) {
        cache_.oneLine = paragraph.oneLineWidth();
    }
    return *cache_.oneLine;
}

bool MovraText::isElided() const
{
    refreshCache();
    const ParagraphLayout p = paragraph();
    // A text set whole on one line is not cut.
    if (ParagraphLayout::fitsOnOneLine(oneLineWidth(p), width())) {
        return false;
    }
    return p.isElided(width());
}

QSize MovraText::sizeHint() const
{
    refreshCache();
    if (cache_.natural < 0) {
        cache_.natural = paragraph().naturalWidth();
    }
    const int w = static_cast<int>(std::ceil(cache_.natural));
    return QSize(w, heightForWidth(w));
}

QSize MovraText::minimumSizeHint() const
{
    if (!def_.softWrap || def_.maxLines) {
        // An ellipsis may end the text, so it can shrink to almost nothing.
        return QSize(0, sizeHint().height());
    }
    // Like a word-wrapping label: never narrower than its widest word.
    refreshCache();
    if (cache_.longestWord < 0) {
        cache_.longestWord = paragraph().longestWordWidth();
    }
    const int w = static_cast<int>(cache_.longestWord);
    // Like a label, the least height is that of the text on one line; the height at a width comes
    // from heightForWidth. A hint taken at the current width would hand a layout that tries
    // another width (a scroll area deciding on its scroll bar) the answer for the old one.
    return QSize(w, sizeHint().height());
}

int MovraText::heightForWidth(int width) const
{
    refreshCache();
    if (const std::optional<int> known = cache_.heights.find(width)) {
        return *known;
    }
    const ParagraphLayout p = paragraph();
    const int height = static_cast<int>(std::ceil(p.size(width, oneLineWidth(p)).height()));
    cache_.heights.put(width, height);
    return height;
}

void MovraText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paragraph().paint(painter, QRectF(rect()));
}

bool MovraText::event(QEvent* event)
{
    // A text cut short (an e-mail address on a narrow card) shows itself whole on hover, unless
    // its owner gave it a tooltip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isElided()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), def_.text, this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == themeChangeEventType() || event->type() == QEvent::ParentChange) {
        cache_ = Cache{};
        updateGeometry();
        update();
        updateElidedToolTip();
    } else if (event->type() == QEvent::ToolTip) {
        updateElidedToolTip();
    }
    return QWidget::event(event);
}

MovraTextWithTrailing::MovraTextWithTrailing(MovraTextDef text, std::optional<MovraTextDef> trailing,
                                             std::optional<QString> tag, std::optional<int> maxLines, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), trailing_(std::move(trailing)), tag_(std::move(tag)),
      maxLines_(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateAccessibleName();
}

void MovraTextWithTrailing::updateAccessibleName()
{
    // The painted paragraph is the widget's whole content: assistive technology reads it here.
    QString name = text_.text;
    if (trailing_ && !trailing_->text.isEmpty()) {
        name += QLatin1Char(' ') + trailing_->text;
    }
    setAccessibleName(name);
}

void MovraTextWithTrailing::setText(const QString& text)
{
    if (text_.text == text) {
        return;
    }
    text_.text = text;
    updateAccessibleName();
    cache_ = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraTextWithTrailing::updateElidedToolTip()
{
    bool elided = false;
    if (maxLines_.has_value() && width() > 0) {
        QList<ParagraphLayout::Span> s = spans();
        refreshCache(s);
        const ParagraphLayout p(std::move(s), true, maxLines_, Qt::AlignLeft);
        if (!cache_.oneLine) {
            cache_.oneLine = p.oneLineWidth();
        }
        // A text set whole on one line is not cut.
        elided = !ParagraphLayout::fitsOnOneLine(*cache_.oneLine, width()) && p.isElided(width());
    }
    elidedToolTip_.update(this, elided, accessibleName());
}

void MovraTextWithTrailing::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateElidedToolTip();
}

bool MovraTextWithTrailing::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        updateElidedToolTip();
    }
    return QWidget::event(event);
}

QList<ParagraphLayout::Span> MovraTextWithTrailing::spans() const
{
    const MovraThemeData& theme = movraOf(this);
    QList<ParagraphLayout::Span> spans;
    spans.append({text_.text, text_.coloredStyle(theme), std::nullopt, 0});
    if (trailing_) {
        // A trailing text that must not wrap (a unit) may still go whole to the next line.
        spans.append({trailing_->text, trailing_->coloredStyle(theme), std::nullopt, 4, !trailing_->softWrap});
    }
    if (tag_) {
        const MovraTag::Look look = MovraTag::look(theme);
        spans.append({*tag_, look.style, look.background, 4});
    }
    return spans;
}

ParagraphLayout MovraTextWithTrailing::paragraph() const
{
    return ParagraphLayout(spans(), true, maxLines_, Qt::AlignLeft);
}

void MovraTextWithTrailing::refreshCache(const QList<ParagraphLayout::Span>& spans) const
{
    QList<std::pair<TextStyle, std::optional<QRgb>>> looks;
    looks.reserve(spans.size());
    for (const ParagraphLayout::Span& span : spans) {
        looks.append({span.style, span.background});
    }
    if (cache_.looks != looks) {
        cache_ = Cache{};
        cache_.looks = std::move(looks);
    }
}

QSize MovraTextWithTrailing::sizeHint() const
{
    QList<ParagraphLayout::Span> s = spans();
    refreshCache(s);
    if (!cache_.sizeHint) {
        const ParagraphLayout p(std::move(s), true, maxLines_, Qt::AlignLeft);
        const qreal w = p.naturalWidth();
        cache_.sizeHint = QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(p.size(w).height())));
    }
    return *cache_.sizeHint;
}

QSize MovraTextWithTrailing::minimumSizeHint() const
{
    // The height on one line: the height at a width comes from heightForWidth, never from the
    // width of the last layout.
    return QSize(0, sizeHint().height());
}

int MovraTextWithTrailing::heightForWidth(int width) const
{
    QList<ParagraphLayout::Span> s = spans();
    refreshCache(s);
    if (const std::optional<int> known = cache_.heights.find(width)) {
        return *known;
    }
    const ParagraphLayout p(std::move(s), true, maxLines_, Qt::AlignLeft);
    if (!cache_.oneLine) {
        cache_.oneLine = p.oneLineWidth();
    }
    const int height = static_cast<int>(std::ceil(p.size(width, *cache_.oneLine).height()));
    cache_.heights.put(width, height);
    return height;
}

int MovraTextWithTrailing::lineCount() const
{
    return paragraph().lineCount(width());
}

void MovraTextWithTrailing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paragraph().paint(painter, QRectF(rect()));
}

} // namespace movra
