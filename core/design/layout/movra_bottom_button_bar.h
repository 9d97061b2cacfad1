#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;

namespace movra {

class MovraButton;
class DisplaySizeWatcher;

// The row of up to three actions at the foot of a dialog: secondary at the left, tertiary and
// primary at the right, at least 8 pixels apart; on small displays, and wherever the bar is too
// narrow for the buttons' whole labels side by side, all three stacked at full width.
// Every action must carry a label; one without is a programming error (std::logic_error).
class MovraBottomButtonBar : public QWidget
{
    Q_OBJECT
public:
    MovraBottomButtonBar(MovraBottomButtonBarAction primaryAction,
                         std::optional<MovraBottomButtonBarAction> secondaryAction = {},
                         std::optional<MovraBottomButtonBarAction> tertiaryAction = {}, QWidget* parent = nullptr);

    MovraButton* primaryButton() const { return primary_; }
    MovraButton* secondaryButton() const { return secondary_; }
    MovraButton* tertiaryButton() const { return tertiary_; }

    // Whether the buttons are stacked (small display, or too narrow for one row).
    bool isStacked() const { return stacked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(DisplaySize size);
    void build(bool stacked);
    // The width one row needs to show every label whole.
    int rowWidth() const;

    MovraBottomButtonBarAction primaryAction_;
    std::optional<MovraBottomButtonBarAction> secondaryAction_;
    std::optional<MovraBottomButtonBarAction> tertiaryAction_;
    QWidget* body_;
    QPointer<MovraButton> primary_;
    QPointer<MovraButton> secondary_;
    QPointer<MovraButton> tertiary_;
    DisplaySizeWatcher* watcher_;
    DisplaySize size_ = DisplaySize::large;
    bool stacked_ = false;
};

} // namespace movra
