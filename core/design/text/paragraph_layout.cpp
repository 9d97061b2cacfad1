#include "core/design/text/paragraph_layout.h"

#include "core/design/theme/design_resources.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextOption>

#include <climits>
#include <optional>
#include <cmath>

namespace movra {

namespace {

// The text with a word joiner (U+2060, drawn as nothing) at every place the line breaker could
// break it, so it breaks only where a text around it does.
QString joinedWhole(const QString& text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    QString joined;
    joined.reserve(text.size() + 4);
    qsizetype from = 0;
    for (qsizetype at = breaks.toNextBoundary(); at > 0 && at < text.size(); at = breaks.toNextBoundary()) {
        joined += QStringView(text).mid(from, at - from);
        joined += QChar(0x2060);
        from = at;
    }
    joined += QStringView(text).mid(from);
    return joined;
}

} // namespace

ParagraphLayout::ParagraphLayout(QList<Span> spans, bool softWrap, std::optional<int> maxLines, Qt::Alignment alignment)
    : m_spans(std::move(spans))
    , m_softWrap(softWrap)
    , m_maxLines(maxLines)
    , m_alignment(alignment)
{
    ensureDesignResources();
    for (int i = 0; i < m_spans.size(); ++i) {
        if (m_spans[i].whole && m_softWrap) {
            m_spans[i].text = joinedWhole(m_spans[i].text);
        }
        if (m_spans[i].gapBefore > 0) {
            m_text += QLatin1Char(' ');
        }
        m_text += m_spans[i].text;
    }
}

QTextLayout& ParagraphLayout::shaped(bool wrap) const
{
    if (!m_shaped) {
        m_shaped = std::make_shared<QTextLayout>();
        buildLayout(*m_shaped);
        // Without the cache a layout drops its glyphs at endLayout(), and drawing its lines (or
        // laying them out again) shapes the whole text once more.
        m_shaped->setCacheEnabled(true);
    }
    QTextOption option = m_shaped->textOption();
    const QTextOption::WrapMode mode = wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (option.wrapMode() != mode) {
        option.setWrapMode(mode);
        m_shaped->setTextOption(option);
    }
    return *m_shaped;
}

const ParagraphLayout::PlainLines& ParagraphLayout::plainLines() const
{
    if (!m_plainLines) {
        auto lines = std::make_shared<PlainLines>();
        const QFontMetricsF fm(m_spans.first().style.font());
        lines->texts = m_text.split(QLatin1Char('\n'));
        for (const QString& part : lines->texts) {
            lines->widths.append(fm.horizontalAdvance(part));
        }
        m_plainLines = std::move(lines);
    }
    return *m_plainLines;
}

qreal ParagraphLayout::lineHeight() const
{
    return m_spans.isEmpty() ? 0 : m_spans.first().style.lineHeightPixels();
}

void ParagraphLayout::buildLayout(QTextLayout& layout) const
{
    // QTextLayout breaks lines only at the Unicode line separator; a "\n" in a text would be drawn
    // as nothing and run its lines together. The replacement keeps every position, so the
    // formats below still apply.
    QString text = m_text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(m_spans.isEmpty() ? QFont() : m_spans.first().style.font());
    QTextOption option(m_alignment);
    option.setWrapMode(m_softWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // One plain span is set in the layout's font and drawn in the painter's pen (paint() takes
    // the first span's colour): formats would say the same, at a cost, for every text measured.
    if (m_spans.size() == 1 && m_spans.first().gapBefore <= 0 && !m_spans.first().background) {
        return;
    }
    QList<QTextLayout::FormatRange> formats;
    int pos = 0;
    for (const Span& span : m_spans) {
        if (span.gapBefore > 0) {
            // The gap is a space whose advance is stretched or shrunk to exactly gapBefore.
            QTextLayout::FormatRange gap;
            gap.start = pos;
            gap.length = 1;
            QFont f = span.style.font();
            const qreal space = QFontMetricsF(f).horizontalAdvance(QLatin1Char(' '));
            f.setLetterSpacing(QFont::AbsoluteSpacing, span.gapBefore - space);
            gap.format.setFont(f);
            formats.append(gap);
            ++pos;
        }
        QTextLayout::FormatRange r;
        r.start = pos;
        r.length = static_cast<int>(span.text.size());
        r.format.setFont(span.style.font());
        if (span.style.color) {
            r.format.setForeground(QColor::fromRgba(*span.style.color));
        }
        if (span.background) {
            r.format.setBackground(QColor::fromRgba(*span.background));
        }
        formats.append(r);
        pos += r.length;
    }
    layout.setFormats(formats);
}

QList<ParagraphLayout::Line> ParagraphLayout::lines(qreal width, bool* elided) const
{
    QList<Line> result;
    if (elided) {
        *elided = false;
    }
    if (m_spans.isEmpty()) {
        return result;
    }
    const int limit = m_maxLines.value_or(INT_MAX);
    if (!m_softWrap) {
        const PlainLines& plain = plainLines();
        for (qsizetype i = 0; i < plain.texts.size() && result.size() < limit; ++i) {
            Line line;
            const qreal full = plain.widths[i];
            if (full > width + 0.01) {
                const QFontMetricsF fm(m_spans.first().style.font());
                line.plain = fm.elidedText(plain.texts[i], Qt::ElideRight, width);
                line.width = fm.horizontalAdvance(line.plain);
                if (elided) {
                    *elided = true;
                }
            } else {
                line.plain = plain.texts[i];
                line.width = full;
            }
            result.append(line);
        }
        return result;
    }
    QTextLayout& layout = shaped(true);
    layout.beginLayout();
    while (result.size() < limit) {
        QTextLine tl = layout.createLine();
        if (!tl.isValid()) {
            break;
        }
        tl.setLineWidth(qMax<qreal>(1, width));
        result.append(Line{QString(), tl.textStart(), tl.textLength(), tl.naturalTextWidth()});
    }
    layout.endLayout();
    if (!result.isEmpty() && result.size() >= limit) {
        elideLastLine(result.last(), width, elided);
    }
    return result;
}

void ParagraphLayout::elideLastLine(Line& last, qreal width, bool* elided) const
{
    // The text the line limit leaves out is run into the last line, which ends in an ellipsis
    // where it no longer fits.
    const int end = last.start + last.length;
    if (QStringView(m_text).mid(end).trimmed().isEmpty()) {
        return;
    }
    QString rest = m_text.mid(last.start);
    for (QChar& c : rest) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    const QFontMetricsF fm(m_spans.first().style.font());
    const qreal room = qMax<qreal>(1, width);
    last.plain = fm.elidedText(rest, Qt::ElideRight, room);
    last.width = fm.horizontalAdvance(last.plain);
    last.cut = true;
    if (elided && last.plain != rest) {
        *elided = true;
    }
}

qreal ParagraphLayout::naturalWidth() const
{
    qreal w = 0;
    if (m_spans.isEmpty()) {
        return 0;
    }
    if (!m_softWrap) {
        for (const qreal width : plainLines().widths) {
            w = qMax(w, width);
        }
        return std::ceil(w);
    }
    QTextLayout& layout = shaped(false);
    layout.beginLayout();
    for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine()) {
        tl.setLineWidth(1e6);
        w = qMax(w, tl.naturalTextWidth());
    }
    layout.endLayout();
    // Measured with the same shaping as the wrapped layout, so the text fits on one line.
    return std::ceil(w + 0.5);
}

qreal ParagraphLayout::longestWordWidth() const
{
    if (m_spans.isEmpty()) {
        return 0;
    }
    // Words are what lies between runs of ASCII white space (tab, line feed, vertical tab, form
    // feed, carriage return, space); scanned by hand, as this runs for every text measured.
    const auto isSpace = [](QChar c) {
        const char16_t u = c.unicode();
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    };
    qreal w = 0;
    for (const Span& span : m_spans) {
        const QFontMetricsF fm(span.style.font());
        const QString& text = span.text;
        for (qsizetype i = 0; i < text.size();) {
            while (i < text.size() && isSpace(text[i])) {
                ++i;
            }
            const qsizetype start = i;
            while (i < text.size() && !isSpace(text[i])) {
                ++i;
            }
            if (i > start) {
                w = qMax(w, fm.horizontalAdvance(text.mid(start, i - start)));
            }
        }
    }
    return std::ceil(w + 0.5);
}

int ParagraphLayout::lineCount(qreal width) const
{
    return static_cast<int>(lines(width).size());
}

bool ParagraphLayout::isElided(qreal width) const
{
    bool elided = false;
    lines(width, &elided);
    return elided;
}

std::optional<qreal> ParagraphLayout::oneLineWidth() const
{
    // An empty text is set as one empty line.
    if (m_spans.isEmpty() || !m_softWrap || m_maxLines.value_or(1) < 1) {
        return std::nullopt;
    }
    qreal total = 0;
    for (const Span& span : m_spans) {
        for (QChar c : span.text) {
            if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator) {
                return std::nullopt;
            }
        }
        // The gap is a space stretched to exactly its width (see buildLayout); formats are shaped
        // apart, so the line is as wide as its spans side by side.
        total += span.gapBefore > 0 ? span.gapBefore : 0;
        total += QFontMetricsF(span.style.font()).horizontalAdvance(span.text);
    }
    return total;
}

QSizeF ParagraphLayout::size(qreal width, const std::optional<qreal>& oneLine) const
{
    if (fitsOnOneLine(oneLine, width)) {
        const QFontMetricsF fm(m_spans.first().style.font());
        return {std::ceil(*oneLine), std::ceil(fm.ascent() + fm.descent())};
    }
    const auto ls = lines(width);
    if (ls.isEmpty()) {
        return {0, 0};
    }
    const QFontMetricsF fm(m_spans.first().style.font());
    qreal w = 0;
    for (const Line& l : ls) {
        w = qMax(w, l.width);
    }
    const qreal h = fm.ascent() + fm.descent() + (ls.size() - 1) * lineHeight();
    return {std::ceil(w), std::ceil(h)};
}

void ParagraphLayout::paint(QPainter& painter, const QRectF& rect) const
{
    if (m_spans.isEmpty()) {
        return;
    }
    const QFontMetricsF fm(m_spans.first().style.font());
    const qreal lh = lineHeight();
    auto xFor = [&](qreal lineWidth) {
        if (m_alignment & Qt::AlignRight) {
            return rect.right() - lineWidth;
        }
        if (m_alignment & Qt::AlignHCenter) {
            return rect.left() + (rect.width() - lineWidth) / 2;
        }
        return rect.left();
    };
    if (!m_softWrap) {
        const auto ls = lines(rect.width());
        if (ls.isEmpty()) {
            return;
        }
        painter.save();
        const TextStyle& st = m_spans.first().style;
        painter.setFont(st.font());
        painter.setPen(QColor::fromRgba(st.color.value_or(0xFF000000)));
        for (int i = 0; i < ls.size(); ++i) {
            const qreal baseline = rect.top() + fm.ascent() + i * lh;
            painter.drawText(QPointF(xFor(ls[i].width), baseline), ls[i].plain);
        }
        painter.restore();
        return;
    }
    // One layout both breaks the lines (as lines() does) and draws them.
    const int limit = m_maxLines.value_or(INT_MAX);
    QTextLayout& layout = shaped(true);
    layout.beginLayout();
    for (int index = 0; index < limit; ++index) {
        QTextLine tl = layout.createLine();
        if (!tl.isValid()) {
            break;
        }
        tl.setLineWidth(qMax<qreal>(1, rect.width()));
        // Place the line so that its baseline sits on the line-box grid.
        const qreal baseline = fm.ascent() + index * lh;
        tl.setPosition(QPointF(0, baseline - tl.ascent()));
    }
    layout.endLayout();
    // A text cut by its line limit ends its last line in an ellipsis.
    std::optional<Line> cutLine;
    if (layout.lineCount() > 0 && layout.lineCount() >= limit) {
        const QTextLine tl = layout.lineAt(layout.lineCount() - 1);
        Line last{QString(), tl.textStart(), tl.textLength(), tl.naturalTextWidth()};
        elideLastLine(last, rect.width(), nullptr);
        if (last.cut) {
            cutLine = last;
        }
    }
    painter.save();
    const TextStyle& first = m_spans.first().style;
    painter.setPen(QColor::fromRgba(first.color.value_or(0xFF000000)));
    const int drawn = layout.lineCount() - (cutLine ? 1 : 0);
    for (int i = 0; i < drawn; ++i) {
        layout.lineAt(i).draw(&painter, rect.topLeft());
    }
    if (cutLine) {
        painter.setFont(first.font());
        const qreal baseline = rect.top() + fm.ascent() + drawn * lh;
        painter.drawText(QPointF(xFor(cutLine->width), baseline), cutLine->plain);
    }
    painter.restore();
}

} // namespace movra
