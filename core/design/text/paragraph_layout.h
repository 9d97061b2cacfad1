#pragma once

#include "core/design/theme/text_style.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextLayout>

#include <memory>
#include <optional>

class QPainter;

namespace movra {

// Lays out one paragraph the way the design system sets text: line boxes of the style's line
// height, the extra leading applied neither above the first line nor below the last, wrapping
// (softWrap) cut after maxLines, or single lines ending in an ellipsis (no softWrap).
class ParagraphLayout
{
public:
    struct Span
    {
        QString text;
        TextStyle style;
        std::optional<QRgb> background;
        qreal gapBefore = 0; // fixed gap in pixels before the span
        // Set as one word: a line may break before the span but never inside it ("µmol/l" is
        // not left as "µmol/" above "l").
        bool whole = false;
    };

    ParagraphLayout(QList<Span> spans, bool softWrap, std::optional<int> maxLines, Qt::Alignment alignment);

    QSizeF size(qreal width) const { return size(width, oneLineWidth()); }
    // The same, given what oneLineWidth() said: a widget that asks at many widths measures the
    // text on one line once.
    QSizeF size(qreal width, const std::optional<qreal>& oneLine) const;
    // The width of the whole text set on one line, measured without breaking it into lines; none
    // when it is not set that way (no wrapping, a line limit below one, or a break or tab in it).
    // A text this wide fits on one line of any width a pixel wider (the pixel keeps rounding
    // differences of the line breaker on the safe side).
    std::optional<qreal> oneLineWidth() const;
    // Whether a text of this one-line width is set whole on one line of `width`.
    static bool fitsOnOneLine(const std::optional<qreal>& oneLine, qreal width)
    {
        return oneLine && *oneLine <= width - 1;
    }
    qreal naturalWidth() const;
    // The widest single word: what a wrapping text needs at least.
    qreal longestWordWidth() const;
    int lineCount(qreal width) const;
    bool isElided(qreal width) const;
    void paint(QPainter& painter, const QRectF& rect) const;

private:
    struct Line
    {
        QString plain; // used when not wrapping
        int start = 0; // used when wrapping
        int length = 0;
        qreal width = 0;
        bool cut = false; // the last line of a wrapping text cut by its limit: `plain` is drawn
    };
    QList<Line> lines(qreal width, bool* elided = nullptr) const;
    // Runs the rest of a wrapping text cut after `last` into that line, ending in an ellipsis.
    void elideLastLine(Line& last, qreal width, bool* elided) const;
    void buildLayout(QTextLayout& layout) const;
    // The wrapping text shaped once, its glyphs kept: breaking it into lines at any width,
    // measuring it on one line and painting it reuse them instead of shaping the text again each
    // time. Copies of a paragraph share it; each use lays its lines out anew.
    QTextLayout& shaped(bool wrap) const;
    // The lines of a text that does not wrap, each measured once: every size asked for and every
    // paint (a window repainted whole, as when a list's overlay closes over it) uses the widths
    // instead of shaping each line twice more.
    struct PlainLines
    {
        QStringList texts;
        QList<qreal> widths;
    };
    const PlainLines& plainLines() const;
    qreal lineHeight() const;

    QList<Span> m_spans;
    QString m_text;
    bool m_softWrap;
    std::optional<int> m_maxLines;
    Qt::Alignment m_alignment;
    mutable std::shared_ptr<QTextLayout> m_shaped;
    mutable std::shared_ptr<const PlainLines> m_plainLines;
};

} // namespace movra
