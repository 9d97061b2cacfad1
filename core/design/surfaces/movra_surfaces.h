#pragma once

#include "core/design/theme/movra_theme_data.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace movra {

// A small tag text on a tinted background, allowed to wrap.
class MovraTag : public QWidget
{
    Q_OBJECT
public:
    struct Look
    {
        TextStyle style; // labelMedium at line height 1.4, black or white, whichever reads on the fill
        QRgb background; // surfaceVariant moved towards the text until it stands at 3:1 on surface and background

        bool operator==(const Look&) const = default;
    };
    static Look look(const MovraThemeData& theme);

    explicit MovraTag(const QString& text, QWidget* parent = nullptr);
    QString text() const { return m_text; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Layouts ask for sizes often; the answers hold while the look (the theme around the tag)
    // stays the same.
    const Look& currentLook() const;

    QString m_text;
    struct Cache
    {
        std::optional<Look> look;
        std::optional<QSize> sizeHint;
        // The tag's width on one line (ParagraphLayout::oneLineWidth), once measured.
        std::optional<std::optional<qreal>> oneLine;
    };
    mutable Cache m_cache;
};

struct MovraDividerOptions
{
    bool horizontal = true;
    int thickness = 1;
    int indent = 0;
    int endIndent = 0;
    std::optional<QRgb> color; // role `divider` when absent
};

struct MovraContainerBorder
{
    double width = 1;
    QRgb color = 0;
    bool operator==(const MovraContainerBorder&) const = default;
};
struct MovraContainerOptions
{
    std::optional<QRgb> color;
    QMargins insets;
    std::optional<int> width;
    std::optional<int> height;
    BoxShadows shadows;
    double radius = 4;
    std::optional<MovraContainerBorder> border;
    QSize minimumSize{0, 0};
    QSize maximumSize{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

// A straight line that separates parts; it takes no more room than its thickness.
class MovraDivider : public QWidget
{
    Q_OBJECT
public:
    using Options = MovraDividerOptions;
    explicit MovraDivider(const Options& options, QWidget* parent = nullptr);
    explicit MovraDivider(QWidget* parent = nullptr) : MovraDivider(Options{}, parent) {}

    const Options& options() const { return m_options; }
    QRgb resolvedColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Options m_options;
};

// A themed box: fill (default `surface`), corner radius (default 4), optional border and
// shadows, and an inset around its one child.
class MovraContainer : public QWidget
{
    Q_OBJECT
public:
    using Border = MovraContainerBorder;
    using Options = MovraContainerOptions;

    explicit MovraContainer(QWidget* child = nullptr, Options options = {}, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    void setOptions(Options options);
    QWidget* child() const { return m_child; }
    void setChild(QWidget* child);
    // The fill as painted now (a themed container resolves it from the theme at paint time).
    virtual QRgb resolvedColor() const;
    // The border as painted now (cards resolve theirs from the theme at paint time).
    virtual std::optional<MovraContainerBorder> effectiveBorder() const { return m_options.border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyGeometry();

    Options m_options;
    QWidget* m_child = nullptr;
};

// A container without inset; bordered cards have a 1-pixel `cardBorder` line on all sides.
class MovraCard : public MovraContainer
{
    Q_OBJECT
public:
    explicit MovraCard(QWidget* child = nullptr, bool isBordered = false, QWidget* parent = nullptr);
    bool isBordered() const { return m_bordered; }
    std::optional<MovraContainerBorder> effectiveBorder() const override;

private:
    bool m_bordered;
};

} // namespace movra
