/*
 * Checks a live widget tree, and the picture grabbed of it, for texts that are hard to read, cut
 * off or not meant for users. For contrast, the texts are collected with their colour and visible
 * rectangle, the commonest other colour in that rectangle is taken from the picture as the
 * background, and the ratio of the two is held against the required one. The picture must
 * therefore show the same root in the same state, with one image pixel for each unit of the root's
 * coordinates. The checks for scroll bars and cut lines read widget geometry alone, so the tree
 * has to be laid out first. The check for raw keys needs just a string.
 */
#include "tests/pelvora/screen_checks.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/text/movra_text.h"
#include "kivo_localization/l10n_map.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>

#include <cmath>

namespace movra::screens {

namespace {

// Turns an sRGB channel from 0 to 255 into linear light from 0 to 1. Very dark values take the
// straight part of the curve: 10 / 255 is 0.0392 and gives about 0.003, while 11 already takes the
// power branch.
double channel(double value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored, which is why the
// colours have to be opaque.
double luminance(const QColor& color)
{
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// WCAG's large text: 18 pt (24 px), or 14 pt (18.67 px) when bold; semi-bold counts as bold.
bool isLarge(double pixelSize, int weight)
{
    // 14 pt is 14 * 96 / 72 = 18.666… px, so the bound is set a little lower to let exactly 14 pt
    // pass.
    return pixelSize >= 24.0 || (pixelSize >= 18.66 && weight >= 600);
}

// pixelSize() is -1 for a font set in points; its size is then converted at 96 dpi, so 18 pt
// becomes 24 px.
bool isLarge(const QFont& font)
{
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return isLarge(px, font.weight());
}

// Strips the markup of rich text, so that tags and attributes are not taken for words on the
// screen.
QString plain(const QString& text)
{
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// The part of `widget` that its ancestors up to `root` leave visible, in `root`'s coordinates.
QRect visibleRect(const QWidget* widget, const QWidget& root)
{
    QRect rect(widget->mapTo(&root, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != &root; up = up->parentWidget()) {
        // Each ancestor cuts the rectangle down further; a widget scrolled wholly out of a
        // viewport ends with an empty one.
        rect &= QRect(up->mapTo(&root, QPoint(0, 0)), up->size());
    }
    return rect & root.rect();
}

bool shownInside(const QWidget* widget, const QWidget& root)
{
    // isVisibleTo() asks whether the widget would show if root did, so root need not be on screen
    // itself. For root the function returns true whatever its state, as the loop below ends before
    // it.
    if (!widget->isVisibleTo(&root) && widget != &root) {
        return false;
    }
    for (const QWidget* up = widget; up != nullptr && up != &root; up = up->parentWidget()) {
        if (!up->isEnabled()) {
            return false;
        }
    }
    return true;
}

// A form field that the design system draws as disabled (its label in the placeholder colour on
// the disabled fill) while its parts stay enabled for Qt.
bool insideDisabledField(const QWidget* widget, const QWidget& root)
{
    // The walk starts at the widget itself and tests root before it stops, so either may be the
    // disabled field.
    for (const QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
        if (const auto* field = qobject_cast<const MovraFormField*>(up); field != nullptr && !field->isFieldEnabled()) {
            return true;
        }
        if (up == &root) {
            break;
        }
    }
    return false;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Dividing the lighter by the darker makes the order of arguments irrelevant. The 0.05 keeps
    // the divisor above zero: black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<VisibleText> visibleTexts(const QWidget& root)
{
    // findChildren() returns descendants at every depth but not root, which is therefore added by
    // hand.
    QList<const QWidget*> all;
    all.append(&root);
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        all.append(child);
    }
    QList<VisibleText> texts;
    for (const QWidget* widget : all) {
        // A child that is a window of its own, such as a dialog, is not part of the picture
        // grabbed of root.
        if (!shownInside(widget, root) || (widget != &root && widget->isWindow())) {
            continue;
        }
        VisibleText found;
        found.widget = widget;
        if (const auto* text = qobject_cast<const MovraText*>(widget)) {
            const TextStyle style = text->resolvedStyle();
            found.text = text->text();
            found.color = QColor::fromRgba(style.color.value_or(0xFF000000));
            found.large = isLarge(style.size, style.weight);
        } else if (const auto* button = qobject_cast<const MovraButton*>(widget)) {
            // Without a label of its own the button has nothing to measure here; text widgets
            // inside it come up in this loop as separate entries.
            if (button->isIconOnly() || button->child() != nullptr) {
                continue;
            }
            const ButtonLook look = button->look();
            found.text = button->options().label.value_or(QString());
            found.color = QColor::fromRgba(look.label.color.value_or(0xFF000000));
            found.large = isLarge(look.label.size, look.label.weight);
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            found.text = plain(label->text());
            found.color = label->palette().color(label->foregroundRole());
            found.large = isLarge(label->font());
        } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            // In the other echo modes the field does not simply draw text(), so the string would
            // not match what is on screen.
            if (line->echoMode() != QLineEdit::Normal) {
                continue;
            }
            found.text = line->text();
            found.color = line->palette().color(QPalette::Text);
            found.large = isLarge(line->font());
        } else if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            found.text = edit->toPlainText();
            found.color = edit->palette().color(QPalette::Text);
            found.large = isLarge(edit->font());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
            found.text = combo->currentText();
            found.color = combo->palette().color(QPalette::ButtonText);
            found.large = isLarge(combo->font());
        } else {
            continue;
        }
        found.text = found.text.trimmed();
        found.rect = visibleRect(widget, root);
        // Texts of disabled fields stay in the list with a mark, so each caller decides whether
        // they matter; contrastFindings() skips them.
        found.inactive = insideDisabledField(widget, root);
        if (found.text.isEmpty() || found.rect.width() < 2 || found.rect.height() < 2) {
            continue;
        }
        texts.append(found);
    }
    return texts;
}

QColor backgroundBehind(const QImage& image, const QRect& rect, const QColor& text)
{
    const QRect area = rect & image.rect();
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int dr = pixel.red() - text.red();
            const int dg = pixel.green() - text.green();
            const int db = pixel.blue() - text.blue();
            // Compares squared distances, which saves the root. A pixel 13 away in each channel
            // (507 < 576) counts as part of the glyphs, one 14 away (588) as background.
            if (dr * dr + dg * dg + db * db < 24 * 24) {
                continue;
            }
            ++counts[pixel.rgb()];
        }
    }
    // If no pixel differs enough from the text, or the rectangle lies outside the image, the
    // text's own colour is returned. The ratio is then 1, so such a text is reported instead of
    // passing unseen.
    QRgb best = text.rgb();
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > bestCount) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return QColor::fromRgb(best);
}

QString describe(const QWidget* widget, const QWidget* root)
{
    auto name = [](const QWidget* w) {
        QString n = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty()) {
            n += QLatin1Char('#') + w->objectName();
        }
        return n;
    };
    QString path = name(widget);
    int named = 0;
    // Goes up to root, or to the top when root is null, and takes at most three named ancestors.
    // Names starting with "qt_", which Qt gives its internal parts such as a scroll area's
    // viewport, are passed over.
    for (const QWidget* up = widget->parentWidget(); up != nullptr && up != root && named < 3;
         up = up->parentWidget()) {
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_"))) {
            path = name(up) + QStringLiteral(" > ") + path;
            ++named;
        }
    }
    return path;
}

QList<ContrastFinding> contrastFindings(const QWidget& root, const QImage& image)
{
    QList<ContrastFinding> findings;
    for (const VisibleText& text : visibleTexts(root)) {
        // Text of an inactive control is exempt from the contrast rule (WCAG 1.4.3).
        if (text.inactive) {
            continue;
        }
        const QColor background = backgroundBehind(image, text.rect, text.color);
        const double ratio = contrastRatio(text.color, background);
        const double required = text.large ? 3.0 : 4.5;
        // The small margin keeps a ratio that equals the limit from failing through floating-point
        // rounding.
        if (ratio + 1e-6 < required) {
            findings.append(
                {describe(text.widget, &root) + QStringLiteral(" (%1 on %2)").arg(text.color.name(), background.name()),
                 text.text, ratio, required});
        }
    }
    return findings;
}

QStringList nestedVerticalScrollBars(const QWidget& root)
{
    // isVisible() is true only when the whole chain of parents is shown, so root must be on screen
    // for this check to find anything.
    const auto showsBar = [](const QAbstractScrollArea* area) {
        return area->isVisible() && area->verticalScrollBar()->isVisible();
    };
    QStringList found;
    for (const QAbstractScrollArea* inner : root.findChildren<QAbstractScrollArea*>()) {
        if (!showsBar(inner)) {
            continue;
        }
        // Stops at the nearest enclosing area with a bar, so an inner area gives one entry at
        // most. Three nested areas with bars give two: the innermost with the middle one, and the
        // middle one with the outermost.
        for (const QWidget* up = inner->parentWidget(); up != nullptr; up = up->parentWidget()) {
            const auto* outer = qobject_cast<const QAbstractScrollArea*>(up);
            if (outer != nullptr && showsBar(outer)) {
                found.append(describe(inner, &root) + QStringLiteral(" inside ") + describe(outer, &root));
                break;
            }
            if (up == &root) {
                break;
            }
        }
    }
    return found;
}

QStringList cutTexts(const QWidget& root)
{
    QStringList found;
    const auto check = [&](const QWidget* widget, const QString& text) {
        if (!widget->isVisibleTo(&root) || text.trimmed().isEmpty() || widget->width() < 2) {
            return;
        }
        const int needed = widget->heightForWidth(widget->width());
        // One pixel of slack absorbs rounding: at a height of 40, lines that need 41 pass and 42
        // is reported. A widget whose height does not depend on its width answers -1 and is never
        // reported.
        if (needed > widget->height() + 1) {
            found.append(describe(widget, &root) + QStringLiteral(" \"%1\" is %2 high at %3 wide, its lines need %4")
                                                       .arg(text.left(60))
                                                       .arg(widget->height())
                                                       .arg(widget->width())
                                                       .arg(needed));
        }
    };
    for (const MovraText* text : root.findChildren<MovraText*>()) {
        check(text, text->text());
    }
    for (const MovraTextWithTrailing* text : root.findChildren<MovraTextWithTrailing*>()) {
        check(text, text->text());
    }
    return found;
}

QString rawTextProblem(const QString& text)
{
    // The lookbehind wants the prefix at the start of a word, so "my_common_value" and "terror_x"
    // do not match.
    static const QRegularExpression key(QStringLiteral("(?<![A-Za-z0-9_])(common|error|reference_data)_[A-Za-z0-9_]+"));
    static const QRegularExpression uuid(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    // Both ways through the body return, so the first key found decides the message, and
    // identifiers are looked for only in texts without a key.
    for (auto it = key.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString found = match.captured(0);
        const L10nAccessor accessor = L10nMap::find(found);
        // An accessor that gives back the key itself has no name to offer, so that case gets the
        // shorter message below.
        if (accessor != nullptr && accessor() != found) {
            return QStringLiteral("shows the key %1 instead of its name \"%2\"").arg(found, accessor());
        }
        // A reference-data key without a name in the catalogue is a value the application cannot
        // name: the data shown must be one it can.
        return QStringLiteral("shows the key %1").arg(found);
    }
    const QRegularExpressionMatch id = uuid.match(text);
    if (id.hasMatch()) {
        return QStringLiteral("shows the identifier %1").arg(id.captured(0));
    }
    return {};
}

} // namespace movra::screens
