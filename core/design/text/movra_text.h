#pragma once

#include "core/design/text/movra_text_style.h"
#include "core/design/text/paragraph_layout.h"

#include <QWidget>

#include <optional>

namespace movra {

// The one way the application sets text: a level of the type scale and a colour role,
// resolved from the theme of the widget's context whenever it paints.
class MovraText : public QWidget
{
    Q_OBJECT
public:
    explicit MovraText(MovraTextDef def = {}, QWidget* parent = nullptr);
    MovraText(const QString& text, TextLevel level, QWidget* parent = nullptr);

    const MovraTextDef& def() const { return def_; }
    void setDef(MovraTextDef def);
    QString text() const { return def_.text; }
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
    bool event(QEvent* event) override;

private:
    ParagraphLayout paragraph() const;
    // Layouts ask for sizes often; the answers hold until the text or its style changes.
    void refreshCache() const;

    MovraTextDef def_;
    struct Cache
    {
        std::optional<TextStyle> style;
        int width = -1;
        int height = 0;
        qreal natural = -1;
        qreal longestWord = -1;
    };
    mutable Cache cache_;
};

// A text followed, in the same paragraph, by an optional trailing text and an optional tag,
// 4 pixels apart. Only the texts and styles of the inner text definitions are used.
class MovraTextWithTrailing : public QWidget
{
    Q_OBJECT
public:
    MovraTextWithTrailing(MovraTextDef text, std::optional<MovraTextDef> trailing, std::optional<QString> tag,
                          std::optional<int> maxLines, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ParagraphLayout paragraph() const;

    MovraTextDef text_;
    std::optional<MovraTextDef> trailing_;
    std::optional<QString> tag_;
    std::optional<int> maxLines_;
};

} // namespace movra
