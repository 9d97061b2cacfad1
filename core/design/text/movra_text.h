#pragma once

#include "core/design/text/movra_text_style.h"
#include "core/design/text/paragraph_layout.h"

#include <QWidget>

#include <array>
#include <memory>

#include <optional>

namespace movra {

class ToolkitTheme;

// The one way the application sets text: a level of the type scale and a colour role,
// resolved from the theme of the widget's context whenever it paints.
// The heights of a wrapping text at the last few widths asked: layouts ask at their hint's width
// and at the width they give, often in turns.
struct TextHeights
{
    std::optional<int> find(int width) const
    {
        for (const auto& [w, h] : entries) {
            if (w == width) {
                return h;
            }
        }
        return std::nullopt;
    }
    void put(int width, int height)
    {
        entries[next] = {width, height};
        next = (next + 1) % entries.size();
    }
    std::array<std::pair<int, int>, 4> entries{{{-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}}};
    std::size_t next = 0;
};

// A text cut by its line limit ends in an ellipsis; its tooltip then holds the whole text, unless
// the widget was given a tooltip of its own.
// `text` in a form the tooltip shows as it is: text that looks like markup (a name from the
// backend such as "<img src=...>") is escaped instead of rendered.
QString plainToolTip(const QString& text);
// Shows the widget's own tooltip as plain text on a tooltip event; false for any other event
// or when the widget has none.
bool showPlainToolTip(QWidget* widget, QEvent* event);

class ElidedToolTip
{
public:
    void update(QWidget* widget, bool elided, const QString& whole);

private:
    bool m_owned = false; // the tooltip shown is ours
};

class MovraText : public QWidget
{
    Q_OBJECT
public:
    explicit MovraText(MovraTextDef def = {}, QWidget* parent = nullptr);
    MovraText(const QString& text, TextLevel level, QWidget* parent = nullptr);

    const MovraTextDef& def() const { return m_def; }
    void setDef(MovraTextDef def);
    QString text() const { return m_def.text; }
    void setText(const QString& text);

    // The style and colour as painted in this widget's context.
    TextStyle resolvedStyle() const;
    int lineCount() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The paragraph as painted, kept with the answers below: it is shaped once for every
    // measure and paint until the text or its style changes.
    const ParagraphLayout& paragraph() const;
    // Layouts ask for sizes often; the answers hold until the text or its style changes.
    void refreshCache() const;
    void updateElidedToolTip();

    MovraTextDef m_def;
    ElidedToolTip m_elidedToolTip;
    struct Cache
    {
        // The theme the style was resolved from: while the widget's context has the same one,
        // so is the style.
        std::shared_ptr<const ToolkitTheme> theme;
        std::optional<TextStyle> style;
        TextHeights heights;
        qreal natural = -1;
        qreal longestWord = -1;
        // ParagraphLayout::oneLineWidth, once measured.
        std::optional<std::optional<qreal>> oneLine;
        // The height of the text set whole on one line, once measured.
        std::optional<int> oneLineHeight;
        std::optional<ParagraphLayout> paragraph;
    };
    const std::optional<qreal>& oneLineWidth(const ParagraphLayout& paragraph) const;
    mutable Cache m_cache;
};

// A text followed, in the same paragraph, by an optional trailing text and an optional tag,
// 4 pixels apart. Only the texts and styles of the inner text definitions are used.
class MovraTextWithTrailing : public QWidget
{
    Q_OBJECT
public:
    MovraTextWithTrailing(MovraTextDef text, std::optional<MovraTextDef> trailing, std::optional<QString> tag,
                          std::optional<int> maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text.text; }
    // The leading text only; the trailing text, the tag and the styles stay.
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QList<ParagraphLayout::Span> spans() const;
    void updateElidedToolTip();
    // The paragraph as painted, shaped once for every measure and paint while the texts and
    // their styles stay the same.
    const ParagraphLayout& paragraph() const;
    void updateAccessibleName();
    // Layouts and tables ask for sizes often; the answers hold while the spans' styles (the
    // theme around the widget) stay the same.
    void refreshCache() const;

    MovraTextDef m_text;
    ElidedToolTip m_elidedToolTip;
    std::optional<MovraTextDef> m_trailing;
    std::optional<QString> m_tag;
    std::optional<int> m_maxLines;
    struct Cache
    {
        // The theme the spans were resolved from: while the widget's context has the same one,
        // so are the spans.
        std::shared_ptr<const ToolkitTheme> theme;
        QList<std::pair<TextStyle, std::optional<QRgb>>> looks;
        TextHeights heights;
        std::optional<QSize> sizeHint;
        // ParagraphLayout::oneLineWidth, once measured.
        std::optional<std::optional<qreal>> oneLine;
        // The height of the text set whole on one line, once measured.
        std::optional<int> oneLineHeight;
        std::optional<ParagraphLayout> paragraph;
    };
    mutable Cache m_cache;
};

} // namespace movra
