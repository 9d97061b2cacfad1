#pragma once

#include "core/design/buttons/button_actions.h"
#include "core/design/text/movra_text_style.h"
#include "core/design/theme/movra_theme_data.h"

#include <QPointer>
#include <QRgb>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QVBoxLayout;

namespace movra {

class MovraButton;
class MovraBottomButtonBar;
class MovraText;

// How a dialog's content takes height.
enum class MovraDialogContentStyle {
    messageBox, // never full screen; the content takes its own height
    shrinked,   // fills the height only when the dialog is full screen
    expanded,   // always fills the height left over
};

enum class MovraDialogSize { standard, fullScreen };

// Message boxes keep their standard size; every other dialog is full screen on small and
// medium displays and on large displays lower than 750.
MovraDialogSize movraDialogSizeFor(MovraDialogContentStyle style, DisplaySize displaySize, double windowHeight);
// Whether the content fills the height left over.
bool movraDialogContentExpands(MovraDialogContentStyle style, MovraDialogSize size);
// Distance of a standard-size dialog to the window edges.
int movraDialogInset(DisplaySize displaySize);

// Size limits of a standard-size dialog (maximum values of QWIDGETSIZE_MAX mean "none").
struct MovraDialogConstraints
{
    int minWidth = 0;
    int maxWidth = QWIDGETSIZE_MAX;
    int minHeight = 0;
    int maxHeight = QWIDGETSIZE_MAX;

    static MovraDialogConstraints maxWidthOf(int width) { return {0, width, 0, QWIDGETSIZE_MAX}; }
    static MovraDialogConstraints tight(int width, int height) { return {width, width, height, height}; }
    bool operator==(const MovraDialogConstraints&) const = default;
};

// The standard headline of a dialog: the title on one line and, when onClose is given, a
// close button ("close-button-dialog-headline-bar") with the tooltip "Cancel".
class MovraDialogHeadlineBar : public QWidget
{
    Q_OBJECT
public:
    MovraDialogHeadlineBar(const QString& title, std::function<void()> onClose = {},
                           std::optional<TextColor> textColor = std::nullopt, QWidget* parent = nullptr);

    MovraText* titleText() const { return m_title; }
    MovraButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MovraText* m_title;
    MovraButton* m_close = nullptr;
};

// Marks the content box of a dialog: anchored overlays (dropdowns) open inside it.
class MovraChildSize : public QWidget
{
    Q_OBJECT
public:
    explicit MovraChildSize(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return m_child; }

private:
    QWidget* m_child;
};

struct MovraBasicDialogOptions
{
    MovraDialogContentStyle contentStyle = MovraDialogContentStyle::expanded;
    // Builds the headline (as a rule a MovraDialogHeadlineBar) with the dialog as parent, so
    // it can reach the dialog's close path (MovraBasicDialog::of).
    std::function<QWidget*(QWidget* parent)> headlineBuilder;
    QWidget* header = nullptr;
    QWidget* horizontalStepper = nullptr; // small displays only
    QWidget* content = nullptr;
    QWidget* sidebar = nullptr; // medium and large displays only, 300 wide
    std::function<bool()> hasDataChanged;
    std::optional<MovraDialogConstraints> constraints;
    std::optional<QRgb> backgroundColor; // role `background` when absent
    bool surfaceRoleBackground = false;  // the role `surface` instead (sign-in dialogs)
    std::optional<MovraBottomButtonBarAction> primaryAction;
    std::optional<MovraBottomButtonBarAction> secondaryAction;
    std::optional<MovraBottomButtonBarAction> tertiaryAction;
};

// The frame under every dialog. It fills the area it is given (a dialog layer) and places its
// surface there: at a standard size (centred, 16 or 32 from the edges, corner radius 8,
// constraints applied) or full screen. Ctrl+Enter runs the primary action and Escape takes
// the close path, wherever the focus is inside the dialog.
class MovraBasicDialog : public QWidget
{
    Q_OBJECT
public:
    explicit MovraBasicDialog(MovraBasicDialogOptions options, QWidget* parent = nullptr);

    // The nearest basic dialog at or above `widget`.
    static MovraBasicDialog* of(const QWidget* widget);

    const MovraBasicDialogOptions& options() const { return m_options; }
    MovraDialogSize dialogSize() const { return m_size; }
    DisplaySize displaySize() const { return m_displaySize; }
    QWidget* surface() const { return m_surface; }
    QWidget* headline() const { return m_headline; }
    QWidget* sidebarColumn() const { return m_sidebarBox; }
    QWidget* stepperRow() const { return m_stepperRow; }
    QWidget* headerBand() const { return m_headerBand; }
    MovraChildSize* contentBox() const { return m_contentBox; }
    QWidget* bottomArea() const { return m_bottomArea; }
    MovraBottomButtonBar* buttonBar() const { return m_buttonBar; }
    int cornerRadius() const { return m_size == MovraDialogSize::standard ? 8 : 0; }

    // The close path: asks the data-loss question while hasDataChanged() is true, then pops
    // the dialog's route without a result. A second request while the question is open is
    // ignored (that Escape belongs to the question).
    void requestClose();
    // Runs the primary action's callback, when there is one.
    void activatePrimary();
    // While an action of a basic dialog runs: pops that dialog's route with the result.
    // Returns false when no dialog action is running.
    static bool popCurrent(const QVariant& result = {});

    // Replaces the bottom buttons (a stepper shows each step's own).
    void setActions(std::optional<MovraBottomButtonBarAction> primaryAction,
                    std::optional<MovraBottomButtonBarAction> secondaryAction = std::nullopt,
                    std::optional<MovraBottomButtonBarAction> tertiaryAction = std::nullopt);

signals:
    // The dialog's route was popped by the close path.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Narrows the sidebar where the bottom buttons need the room (see the definition).
    void fitSidebar(int surfaceWidth);
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    bool surfaceFollowsContent() const;
    void closeNow();

    MovraBasicDialogOptions m_options;
    QWidget* m_surface = nullptr;
    QWidget* m_sidebarBox = nullptr;
    QWidget* m_headline = nullptr;
    QWidget* m_stepperRow = nullptr;
    QWidget* m_headerBand = nullptr;
    MovraChildSize* m_contentBox = nullptr;
    QWidget* m_bottomArea = nullptr;
    MovraBottomButtonBar* m_buttonBar = nullptr;
    QVBoxLayout* m_column = nullptr;
    MovraDialogSize m_size = MovraDialogSize::standard;
    DisplaySize m_displaySize = DisplaySize::large;
    bool m_confirming = false;
    bool m_initialFocusDone = false;
    bool m_relayouting = false;
    bool m_relayoutPending = false;
};

} // namespace movra
