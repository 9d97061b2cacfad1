#pragma once

#include "core/design/buttons/button_style.h"
#include "core/design/icons/icon_font.h"

#include <QAbstractButton>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <array>
#include <optional>

namespace movra {

struct MovraButtonOptions
{
    std::optional<QString> label;
    std::optional<IconGlyph> iconData;
    std::function<void()> onPressed; // empty: the button is disabled
    bool isExpanded = false;
    std::optional<QString> tooltip; // shown by icon-only buttons only
    bool isSelected = false;
    std::optional<Qt::Alignment> labelAlignment;

    // Fluent setters, so callers name only what they set.
    MovraButtonOptions& withLabel(QString v)
    {
        label = std::move(v);
        return *this;
    }
    MovraButtonOptions& withIcon(IconGlyph v)
    {
        iconData = v;
        return *this;
    }
    MovraButtonOptions& withOnPressed(std::function<void()> v)
    {
        onPressed = std::move(v);
        return *this;
    }
    MovraButtonOptions& withExpanded(bool v = true)
    {
        isExpanded = v;
        return *this;
    }
    MovraButtonOptions& withTooltip(QString v)
    {
        tooltip = std::move(v);
        return *this;
    }
    MovraButtonOptions& withSelected(bool v = true)
    {
        isSelected = v;
        return *this;
    }
    MovraButtonOptions& withLabelAlignment(Qt::Alignment v)
    {
        labelAlignment = v;
        return *this;
    }
};

// The one button of the design system. It resolves its whole look from its type and its
// interaction states (resolveButtonLook) and never paints a toolkit overlay or splash.
class MovraButton : public QAbstractButton
{
    Q_OBJECT
public:
    MovraButton(ButtonType type, MovraButtonOptions options = {}, QWidget* parent = nullptr);
    ~MovraButton() override;

    static MovraButton* primary(MovraButtonOptions options, QWidget* parent = nullptr);
    static MovraButton* secondary(MovraButtonOptions options, QWidget* parent = nullptr);
    static MovraButton* tertiary(MovraButtonOptions options, QWidget* parent = nullptr);
    static MovraButton* link(MovraButtonOptions options, QWidget* parent = nullptr);

    ButtonType type() const { return m_type; }
    const MovraButtonOptions& options() const { return m_options; }
    // Rebuild with new options (the owner's new state); a change of the callback re-evaluates
    // whether the button is disabled and skipped by keyboard traversal.
    void setOptions(MovraButtonOptions options);
    void setOnPressed(std::function<void()> onPressed);
    void setSelected(bool selected);

    // Content instead of the label or icon. The button owns it; it does not take pointer events.
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }

    bool isIconOnly() const;
    InteractionStates states() const;
    ButtonLook look() const;

    // Rotation of the icon in whole turns (the rotating chevron).
    void setIconTurns(qreal turns);
    qreal iconTurns() const { return m_iconTurns; }

    // Fixes the interaction states for a still picture (the design gallery).
    void setPreviewStates(std::optional<InteractionStates> states);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The label as the button paints it at its current size (cut with an ellipsis when the
    // button is narrower than its label), and where its text lies.
    QString shownLabel() const;
    QRectF labelRect() const;

signals:
    void statesChanged(movra::InteractionStates states);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    void checkStateSet() override {}

private:
    void applyOptions();
    void statesMaybeChanged();
    void onClicked();
    QString labelText() const;
    struct LabelPlacement
    {
        QString text;
        QRectF textRect;
        QRectF iconRect; // empty without an icon
    };
    LabelPlacement placeLabel(const ButtonLook& look, const QRectF& area) const;
    // The width a text takes in the label's font, its ink included. Sizes and every paint ask for
    // the same few texts (the label, its cut form): each is measured once while it stays.
    qreal textWidth(const QFont& font, const QString& text) const;
    struct MeasuredText
    {
        QFont font;
        QString text;
        qreal width = 0;
    };
    mutable std::array<std::optional<MeasuredText>, 3> m_measured;
    mutable std::size_t m_nextMeasured = 0;

    ButtonType m_type;
    MovraButtonOptions m_options;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_outline; // the border over a child's content
    bool m_hovered = false;
    // Focus taken by a click on this button itself: a label button then shows its frame.
    bool m_focusedByClick = false;
    qreal m_iconTurns = 0;
    std::optional<InteractionStates> m_previewStates;
    InteractionStates m_lastStates;
};

} // namespace movra
