#include "core/design/text/movra_text.h"

#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/theme/toolkit_theme.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

namespace movra {

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

bool showPlainToolTip(QWidget* widget, QEvent* event)
{
    if (event->type() != QEvent::ToolTip || widget->toolTip().isEmpty()) {
        return false;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(widget->toolTip()), widget);
    return true;
}

void ElidedToolTip::update(QWidget* widget, bool elided, const QString& whole)
{
    if (!m_owned && !widget->toolTip().isEmpty()) {
        return;
    }
    m_owned = elided;
    const QString shown = elided ? whole : QString();
    if (widget->toolTip() != shown) {
        widget->setToolTip(shown);
    }
}

MovraText::MovraText(MovraTextDef def, QWidget* parent) : QWidget(parent), m_def(std::move(def))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // What is painted is the widget's whole content: assistive technology reads it here.
    setAccessibleName(m_def.text);
}

MovraText::MovraText(const QString& text, TextLevel level, QWidget* parent)
    : MovraText(MovraTextDef::make(text, level), parent)
{
}

void MovraText::refreshCache() const
{
    std::shared_ptr<const ToolkitTheme> theme = toolkitThemeOf(this);
    if (m_cache.theme == theme) {
        return;
    }
    const TextStyle style = m_def.coloredStyle(theme->movra());
    if (m_cache.style != style) {
        m_cache = Cache{};
        m_cache.style = style;
    }
    m_cache.theme = std::move(theme);
}

void MovraText::setDef(MovraTextDef def)
{
    // Owners hand the same definition again when something else of theirs changed: that costs
    // no layout and no paint.
    if (def == m_def) {
        return;
    }
    m_def = std::move(def);
    setAccessibleName(m_def.text);
    m_cache = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraText::setText(const QString& text)
{
    if (m_def.text == text) {
        return;
    }
    m_def.text = text;
    setAccessibleName(text);
    m_cache = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraText::updateElidedToolTip()
{
    // Only a text with a line limit, or one that does not wrap, can be cut.
    const bool mayBeCut = m_def.maxLines.has_value() || !m_def.softWrap;
    m_elidedToolTip.update(this, mayBeCut && width() > 0 && isElided(), m_def.text);
}

void MovraText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateElidedToolTip();
}

TextStyle MovraText::resolvedStyle() const
{
    return m_def.coloredStyle(movraOf(this));
}

const ParagraphLayout& MovraText::paragraph() const
{
    refreshCache();
    if (!m_cache.paragraph) {
        m_cache.paragraph.emplace(QList<ParagraphLayout::Span>{{m_def.text, *m_cache.style, std::nullopt, 0}},
                                  m_def.softWrap, m_def.maxLines, m_def.textAlign);
    }
    return *m_cache.paragraph;
}

int MovraText::lineCount() const
{
    return paragraph().lineCount(width());
}

const std::optional<qreal>& MovraText::oneLineWidth(const ParagraphLayout& paragraph) const
{
    if (!m_cache.oneLine) {
        m_cache.oneLine = paragraph.oneLineWidth();
    }
    return *m_cache.oneLine;
}

bool MovraText::isElided() const
{
    const ParagraphLayout& p = paragraph();
    // A text set whole on one line is not cut.
    if (ParagraphLayout::fitsOnOneLine(oneLineWidth(p), width())) {
        return false;
    }
    return p.isElided(width());
}

QSize MovraText::sizeHint() const
{
    refreshCache();
    if (m_cache.natural < 0) {
        m_cache.natural = paragraph().naturalWidth();
    }
    const int w = static_cast<int>(std::ceil(m_cache.natural));
    return QSize(w, heightForWidth(w));
}

QSize MovraText::minimumSizeHint() const
{
    if (!m_def.softWrap || m_def.maxLines) {
        // An ellipsis may end the text, so it can shrink to almost nothing.
        return QSize(0, sizeHint().height());
    }
    // Like a word-wrapping label: never narrower than its widest word.
    refreshCache();
    if (m_cache.longestWord < 0) {
        m_cache.longestWord = paragraph().longestWordWidth();
    }
    const int w = static_cast<int>(m_cache.longestWord);
    // Like a label, the least height is that of the text on one line; the height at a width comes
    // from heightForWidth. A hint taken at the current width would hand a layout that tries
    // another width (a scroll area deciding on its scroll bar) the answer for the old one.
    return QSize(w, sizeHint().height());
}

int MovraText::heightForWidth(int width) const
{
    refreshCache();
    if (const std::optional<int> known = m_cache.heights.find(width)) {
        return *known;
    }
    const ParagraphLayout& p = paragraph();
    const std::optional<qreal>& oneLine = oneLineWidth(p);
    const bool whole = ParagraphLayout::fitsOnOneLine(oneLine, width);
    // A text set whole on one line is as high at every width that holds it.
    if (whole && m_cache.oneLineHeight) {
        return *m_cache.oneLineHeight;
    }
    const int height = static_cast<int>(std::ceil(p.size(width, oneLine).height()));
    if (whole) {
        m_cache.oneLineHeight = height;
    }
    m_cache.heights.put(width, height);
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
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(m_def.text), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == themeChangeEventType() || event->type() == QEvent::ParentChange) {
        m_cache = Cache{};
        updateGeometry();
        update();
        updateElidedToolTip();
    } else if (event->type() == QEvent::ToolTip) {
        updateElidedToolTip();
        if (showPlainToolTip(this, event)) {
            return true;
        }
    }
    return QWidget::event(event);
}

MovraTextWithTrailing::MovraTextWithTrailing(MovraTextDef text, std::optional<MovraTextDef> trailing,
                                             std::optional<QString> tag, std::optional<int> maxLines, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_trailing(std::move(trailing))
    , m_tag(std::move(tag))
    , m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateAccessibleName();
}

void MovraTextWithTrailing::updateAccessibleName()
{
    // The painted paragraph is the widget's whole content: assistive technology reads it here.
    QString name = m_text.text;
    if (m_trailing && !m_trailing->text.isEmpty()) {
        name += QLatin1Char(' ') + m_trailing->text;
    }
    setAccessibleName(name);
}

void MovraTextWithTrailing::setText(const QString& text)
{
    if (m_text.text == text) {
        return;
    }
    m_text.text = text;
    updateAccessibleName();
    m_cache = Cache{};
    updateGeometry();
    update();
    updateElidedToolTip();
}

void MovraTextWithTrailing::updateElidedToolTip()
{
    bool elided = false;
    if (m_maxLines.has_value() && width() > 0) {
        const ParagraphLayout& p = paragraph();
        if (!m_cache.oneLine) {
            m_cache.oneLine = p.oneLineWidth();
        }
        // A text set whole on one line is not cut.
        elided = !ParagraphLayout::fitsOnOneLine(*m_cache.oneLine, width()) && p.isElided(width());
    }
    m_elidedToolTip.update(this, elided, accessibleName());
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
        if (showPlainToolTip(this, event)) {
            return true;
        }
    }
    return QWidget::event(event);
}

QList<ParagraphLayout::Span> MovraTextWithTrailing::spans() const
{
    const MovraThemeData& theme = movraOf(this);
    QList<ParagraphLayout::Span> spans;
    spans.append({m_text.text, m_text.coloredStyle(theme), std::nullopt, 0});
    if (m_trailing) {
        // A trailing text that must not wrap (a unit) may still go whole to the next line.
        spans.append({m_trailing->text, m_trailing->coloredStyle(theme), std::nullopt, 4, !m_trailing->softWrap});
    }
    if (m_tag) {
        const MovraTag::Look look = MovraTag::look(theme);
        spans.append({*m_tag, look.style, look.background, 4});
    }
    return spans;
}

const ParagraphLayout& MovraTextWithTrailing::paragraph() const
{
    refreshCache();
    if (!m_cache.paragraph) {
        m_cache.paragraph.emplace(spans(), true, m_maxLines, Qt::AlignLeft);
    }
    return *m_cache.paragraph;
}

void MovraTextWithTrailing::refreshCache() const
{
    std::shared_ptr<const ToolkitTheme> theme = toolkitThemeOf(this);
    if (m_cache.theme == theme) {
        return;
    }
    QList<std::pair<TextStyle, std::optional<QRgb>>> looks;
    for (const ParagraphLayout::Span& span : spans()) {
        looks.append({span.style, span.background});
    }
    if (m_cache.looks != looks) {
        m_cache = Cache{};
        m_cache.looks = std::move(looks);
    }
    m_cache.theme = std::move(theme);
}

QSize MovraTextWithTrailing::sizeHint() const
{
    const ParagraphLayout& p = paragraph();
    if (!m_cache.sizeHint) {
        const qreal w = p.naturalWidth();
        m_cache.sizeHint = QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(p.size(w).height())));
    }
    return *m_cache.sizeHint;
}

QSize MovraTextWithTrailing::minimumSizeHint() const
{
    // The height on one line: the height at a width comes from heightForWidth, never from the
    // width of the last layout.
    return QSize(0, sizeHint().height());
}

int MovraTextWithTrailing::heightForWidth(int width) const
{
    refreshCache();
    if (const std::optional<int> known = m_cache.heights.find(width)) {
        return *known;
    }
    const ParagraphLayout& p = paragraph();
    if (!m_cache.oneLine) {
        m_cache.oneLine = p.oneLineWidth();
    }
    const bool whole = ParagraphLayout::fitsOnOneLine(*m_cache.oneLine, width);
    // A text set whole on one line is as high at every width that holds it.
    if (whole && m_cache.oneLineHeight) {
        return *m_cache.oneLineHeight;
    }
    const int height = static_cast<int>(std::ceil(p.size(width, *m_cache.oneLine).height()));
    if (whole) {
        m_cache.oneLineHeight = height;
    }
    m_cache.heights.put(width, height);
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
