// What the screen runs check on every rendered page and dialog: the contrast of each visible text
// against the background it is drawn on, and texts that show a raw message key or an internal
// identifier instead of a name. Both work on live widgets and the picture grabbed of them.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace movra::screens {

// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// A text as a widget draws it: where, in which colour, how large.
struct VisibleText
{
    const QWidget* widget = nullptr;
    QString text;
    QColor color;
    QRect rect; // in the coordinates of the root the texts were collected from
    bool large = false;
    bool inactive = false; // part of a control drawn as disabled
};

// Every text a user sees below `root` (and `root` itself): visible, enabled, non-empty and not
// clipped away entirely by its ancestors.
QList<VisibleText> visibleTexts(const QWidget& root);

// The colour that covers most of `rect` in `image`, apart from pixels near `text` (the glyphs
// and their anti-aliased edges): the background the text stands on.
QColor backgroundBehind(const QImage& image, const QRect& rect, const QColor& text);

// A readable name of a widget for a failure message: its class and object name, and the named
// widgets above it up to `root`.
QString describe(const QWidget* widget, const QWidget* root);

struct ContrastFinding
{
    QString widget;
    QString text;
    double ratio = 0;
    double required = 0;
};

// Texts below `root` whose contrast against their background in `image` (a grab of `root`)
// is below 4.5:1, or 3:1 for large text; texts of inactive controls are exempt.
QList<ContrastFinding> contrastFindings(const QWidget& root, const QImage& image);

// Scroll areas below `root` that show a vertical scroll bar while an area around them shows one
// too: two bars beside each other that move what reads as one page. Each entry names the inner
// area and the outer one.
QStringList nestedVerticalScrollBars(const QWidget& root);

// Texts below `root` that are given less height than their lines need at their width: the lines
// below the cut are lost without an ellipsis. A text cut only by a scroll area's viewport is not
// one of them (it scrolls into view). Each entry names the widget, its text and both heights.
QStringList cutTexts(const QWidget& root);

// Why `text` must not be shown as it is, or "" when it may: it contains a raw key of the texts
// ("common_…", "error_…" or "reference_data_…", named in the catalogue or not) or an internal
// identifier (a UUID).
QString rawTextProblem(const QString& text);

} // namespace movra::screens
