/*
 * Builds a dialog's frame from its options and places it in the area it is given. The constructor
 * assembles the surface once; from then on relayout() derives size class, visibility and geometry,
 * run by resizes and, through eventFilter(), by content whose size needs change. Bottom actions go
 * through wrapped(), which records the running dialog in pressingStack() so that popCurrent() can
 * find the route to pop. Closing runs from requestClose() to closeNow(), with a confirmation in
 * between when data has changed.
 */
#include "core/design/dialogs/movra_basic_dialog.h"

#include "core/design/buttons/movra_button.h"
#include "core/design/dialogs/dialog_navigator.h"
#include "core/design/dialogs/dialog_texts.h"
#include "core/design/dialogs/movra_message_box.h"
#include "core/design/layout/movra_bottom_button_bar.h"
#include "core/design/dropdown/movra_dropdown.h"
#include "core/design/shortcuts/movra_shortcuts.h"
#include "core/design/surfaces/movra_surfaces.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace movra {

MovraDialogSize movraDialogSizeFor(MovraDialogContentStyle style, DisplaySize displaySize, double windowHeight)
{
    // Tested before the display size, so a message box stays standard even on a small display or
    // in a low window.
    if (style == MovraDialogContentStyle::messageBox) {
        return MovraDialogSize::standard;
    }
    if (displaySize != DisplaySize::large) {
        return MovraDialogSize::fullScreen;
    }
    // The limit itself counts as high enough: on a large display a height of 749 gives full
    // screen, 750 gives standard.
    return windowHeight < 750 ? MovraDialogSize::fullScreen : MovraDialogSize::standard;
}

bool movraDialogContentExpands(MovraDialogContentStyle style, MovraDialogSize size)
{
    // A message box matches neither case, so it never expands; a shrinked dialog changes its
    // answer with the size, which is why relayout() settles the size first.
    return style == MovraDialogContentStyle::expanded ||
           (style == MovraDialogContentStyle::shrinked && size == MovraDialogSize::fullScreen);
}

int movraDialogInset(DisplaySize displaySize)
{
    return displaySize == DisplaySize::small ? 16 : 32;
}

namespace {

// A widget that paints one colour role (or a fixed colour) behind its children.
class FilledBox : public QWidget
{
public:
    FilledBox(std::function<QRgb(const MovraThemeData&)> color, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_color(std::move(color))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour function runs at each paint rather than once at construction, so a repaint is
        // enough to pick up another theme.
        p.fillRect(rect(), QColor::fromRgba(m_color(movraOf(this))));
    }

private:
    std::function<QRgb(const MovraThemeData&)> m_color;
};

// The dialog's surface: the background colour with the corner radius; the mask keeps the
// children's own fills inside the rounded corners.
class DialogSurface : public QWidget
{
public:
    DialogSurface(std::optional<QRgb> color, bool surfaceRole, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
        , m_surfaceRole(surfaceRole)
    {
    }

    void setRadius(int radius)
    {
        if (m_radius != radius) {
            m_radius = radius;
            // Changing the radius does not resize the widget, so resizeEvent() would not refresh
            // the mask in this case.
            updateMask();
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        const MovraColor& roles = movraOf(this).color;
        // An explicit colour wins over both roles; surfaceRole only matters when no colour was
        // given.
        p.fillPath(path, QColor::fromRgba(m_color ? *m_color : m_surfaceRole ? roles.surface : roles.background));
    }
    void resizeEvent(QResizeEvent*) override { updateMask(); }
    // Presses on the dialog itself never reach the barrier below it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    void updateMask()
    {
        // Going from standard size to full screen sets the radius to 0; the rounded mask of the
        // earlier size has to be removed or it would go on clipping the corners.
        if (m_radius <= 0) {
            clearMask();
            return;
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    std::optional<QRgb> m_color;
    bool m_surfaceRole;
    int m_radius = 0;
};

// The dialog whose action is running right now (actions run one at a time on the UI thread),
// so that an action can close its own dialog (popAction).
QList<QPointer<MovraBasicDialog>>& pressingStack()
{
    // Guarded pointers, because an action may destroy its own dialog while it runs; the entry then
    // reads as null. It is a list because an action that spins an event loop can let a second
    // action start inside it, and the last entry is the innermost.
    static QList<QPointer<MovraBasicDialog>> stack;
    return stack;
}

// Returns a copy of the action whose callback puts the dialog on pressingStack() for the time it
// runs. Label, icon and tooltip are carried over unchanged.
std::optional<MovraBottomButtonBarAction> wrapped(MovraBasicDialog* dialog,
                                                  const std::optional<MovraBottomButtonBarAction>& action)
{
    if (!action) {
        return std::nullopt;
    }
    const ActionCallback inner = action->onPressed();
    ActionCallback outer;
    // Without a callback the outer one stays empty too, so activatePrimary() can still tell that
    // there is nothing to run.
    if (inner) {
        outer = ActionCallback([dialog, inner] {
            pressingStack().append(QPointer<MovraBasicDialog>(dialog));
            inner();
            // Removes the entry by position and not through the dialog, so it works even when the
            // action has deleted the dialog.
            pressingStack().removeLast();
        });
    }
    return MovraBottomButtonBarAction(action->requiredLabel(), outer, action->iconData(), action->tooltip());
}

} // namespace

// Acts on the innermost running action only. Besides the case of no running action, it returns
// false when that dialog is already gone, has no route or has a route that is no longer active. It
// skips the data-loss question and does not emit closed(), unlike the close path.
bool MovraBasicDialog::popCurrent(const QVariant& result)
{
    auto& stack = pressingStack();
    if (stack.isEmpty() || !stack.last()) {
        return false;
    }
    DialogRoute* route = DialogRoute::of(stack.last());
    if (route == nullptr || !route->isActive()) {
        return false;
    }
    route->pop(result);
    return true;
}

MovraDialogHeadlineBar::MovraDialogHeadlineBar(const QString& title, std::function<void()> onClose,
                                               std::optional<TextColor> textColor, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("movra-dialog-headline-bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QWidget(this);
    row->setFixedHeight(56);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(16, 0, 16, 0);
    rowLayout->setSpacing(8);
    MovraTextOptions textOptions;
    textOptions.withMaxLines(1).withSoftWrap(false);
    if (textColor) {
        textOptions.withColor(*textColor);
    }
    m_title = new MovraText(MovraTextDef::headlineLarge(title, textOptions), row);
    // The title's length is left out of the width calculation, so a long title cannot widen the
    // dialog; the stretch of 1 below gives it whatever the close button leaves.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rowLayout->addWidget(m_title, 1, Qt::AlignVCenter);
    // Without a handler no button is made and closeButton() returns null.
    if (onClose) {
        m_close = MovraButton::link(
            MovraButtonOptions().withIcon(0xE08D).withTooltip(dialog_texts::cancel()).withOnPressed(std::move(onClose)),
            row);
        m_close->setObjectName(QStringLiteral("close-button-dialog-headline-bar"));
        rowLayout->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    column->addWidget(row);
    column->addWidget(new MovraDivider(MovraDividerOptions{}, this));
}

void MovraDialogHeadlineBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surface));
}

MovraChildSize::MovraChildSize(QWidget* child, QWidget* parent) : QWidget(parent), m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A dialog without content still gets this box, since relayout() uses it without a null check.
    if (child) {
        layout->addWidget(child);
    }
    setDropdownContainer(this);
}

MovraBasicDialog::MovraBasicDialog(MovraBasicDialogOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("movra-basic-dialog"));
    // The frame is no focus stop itself; event() looks for the first suitable widget inside it
    // instead.
    setFocusPolicy(Qt::NoFocus);
    m_surface = new DialogSurface(m_options.backgroundColor, m_options.surfaceRoleBackground, this);
    m_surface->setObjectName(QStringLiteral("movra-dialog-surface"));
    auto* row = new QHBoxLayout(m_surface);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Widgets are added in their visual order, which is also the Tab order:
    // sidebar, headline, stepper row, header, content, bottom bar.
    if (m_options.sidebar) {
        m_sidebarBox = new QWidget(m_surface);
        m_sidebarBox->setObjectName(QStringLiteral("movra-dialog-sidebar"));
        // Only the starting width; fitSidebar() sets the final one once the button bar and the
        // surface width are known.
        m_sidebarBox->setFixedWidth(300);
        auto* l = new QVBoxLayout(m_sidebarBox);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_options.sidebar);
        row->addWidget(m_sidebarBox);
    }
    auto* columnBox = new QWidget(m_surface);
    m_column = new QVBoxLayout(columnBox);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    row->addWidget(columnBox, 1);

    if (m_options.headlineBuilder) {
        m_headline = m_options.headlineBuilder(columnBox);
        // The builder may return null, which leaves the dialog without a headline. The parent is
        // set again in case the builder did not use the one it was handed.
        if (m_headline) {
            m_headline->setParent(columnBox);
            m_column->addWidget(m_headline);
        }
    }
    if (m_options.horizontalStepper) {
        m_stepperRow = new QWidget(columnBox);
        m_stepperRow->setObjectName(QStringLiteral("movra-dialog-stepper-row"));
        m_stepperRow->setFixedHeight(56);
        auto* l = new QVBoxLayout(m_stepperRow);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_options.horizontalStepper, 0, Qt::AlignVCenter);
        m_column->addWidget(m_stepperRow);
    }
    if (m_options.header) {
        m_headerBand = new QWidget(columnBox);
        m_headerBand->setObjectName(QStringLiteral("movra-dialog-header"));
        auto* l = new QVBoxLayout(m_headerBand);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* band = new FilledBox([](const MovraThemeData& t) { return t.color.surface; }, m_headerBand);
        band->setMinimumHeight(56);
        auto* bl = new QVBoxLayout(band);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(m_options.header, 0, Qt::AlignCenter);
        l->addWidget(band);
        l->addWidget(new MovraDivider(MovraDividerOptions{}, m_headerBand));
        m_column->addWidget(m_headerBand);
    }
    // Carries the 16 pixel margin around the content box. relayout() reaches this widget as the
    // content box's parent, so the two must stay directly nested.
    auto* contentInset = new QWidget(columnBox);
    auto* cl = new QVBoxLayout(contentInset);
    cl->setContentsMargins(16, 16, 16, 16);
    m_contentBox = new MovraChildSize(m_options.content, contentInset);
    m_contentBox->setObjectName(QStringLiteral("movra-dialog-content"));
    cl->addWidget(m_contentBox);
    m_column->addWidget(contentInset);

    m_bottomArea = new QWidget(columnBox);
    m_bottomArea->setObjectName(QStringLiteral("movra-dialog-bottom-area"));
    // The minimum holds without a button bar as well, so the strip at the bottom stays when there
    // is no primary action.
    m_bottomArea->setMinimumHeight(72);
    auto* bottom = new QVBoxLayout(m_bottomArea);
    bottom->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_bottomArea);
    // Needs m_bottomArea with its layout in place. The arguments are copies, so setActions() can
    // overwrite the same options with their wrapped versions.
    setActions(m_options.primaryAction, m_options.secondaryAction, m_options.tertiaryAction);

    // The main Return key and the keypad's Enter are different keys in Qt, and the latter arrives
    // with the keypad modifier, so each needs its own entry.
    QList<std::pair<QKeyCombination, Intent>> keys = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), Intent::activatePrimaryButton},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter), Intent::activatePrimaryButton},
    };
    new ActionDetector(this, keys, {{Intent::activatePrimaryButton, [this] { activatePrimary(); }}});
    m_surface->installEventFilter(this);
    relayout();
}

bool MovraBasicDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The content changed its size needs: place the surface again, once for a burst of requests,
    // and only where the surface's size follows its content (an expanding dialog takes the room
    // it is given whatever the content needs).
    if (watched == m_surface && event->type() == QEvent::LayoutRequest && !m_relayouting && !m_relayoutPending &&
        surfaceFollowsContent()) {
        // Set until the timer fires, so ten requests in one burst lead to one relayout(). Requests
        // that arrive while relayout() itself is running are skipped by the condition above, which
        // keeps it from scheduling itself.
        m_relayoutPending = true;
        QTimer::singleShot(0, this, [this] {
            m_relayoutPending = false;
            relayout();
        });
    }
    // The request is only observed, not consumed: the surface's own layout still has to handle it.
    return QWidget::eventFilter(watched, event);
}

bool MovraBasicDialog::surfaceFollowsContent() const
{
    if (m_options.contentStyle == MovraDialogContentStyle::messageBox) {
        return true;
    }
    // In practice this leaves the shrinked style at standard size; full screen and the expanded
    // style take their size from the area alone.
    return m_size == MovraDialogSize::standard && !movraDialogContentExpands(m_options.contentStyle, m_size);
}

MovraBasicDialog* MovraBasicDialog::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* d = qobject_cast<MovraBasicDialog*>(const_cast<QWidget*>(w))) {
            return d;
        }
    }
    return nullptr;
}

void MovraBasicDialog::activatePrimary()
{
    // The callback stored here is already wrapped, so popCurrent() works from the keyboard
    // shortcut just as from a click. An absent action or an empty callback is ignored.
    if (m_options.primaryAction && m_options.primaryAction->onPressed()) {
        m_options.primaryAction->onPressed()();
    }
}

void MovraBasicDialog::setActions(std::optional<MovraBottomButtonBarAction> primaryAction,
                                  std::optional<MovraBottomButtonBarAction> secondaryAction,
                                  std::optional<MovraBottomButtonBarAction> tertiaryAction)
{
    // Expects actions as the caller made them. They replace the stored ones as a set, so an
    // omitted secondary or tertiary action disappears.
    m_options.primaryAction = wrapped(this, primaryAction);
    m_options.secondaryAction = wrapped(this, secondaryAction);
    m_options.tertiaryAction = wrapped(this, tertiaryAction);
    // Has to be read before the old bar is hidden, because hiding a widget takes the focus away
    // from it.
    const bool hadFocus = m_buttonBar && m_buttonBar->isAncestorOf(QApplication::focusWidget());
    if (m_buttonBar) {
        m_buttonBar->hide();
        // Deletion is deferred because this call may come from a click on one of the old bar's
        // buttons, which is then still on the call stack. Hiding it first removes it from view at
        // once.
        m_buttonBar->deleteLater();
        m_buttonBar = nullptr;
    }
    // The bar depends on the primary action: without one, secondary and tertiary are stored but
    // not shown, and buttonBar() returns null.
    if (m_options.primaryAction) {
        m_buttonBar = new MovraBottomButtonBar(*m_options.primaryAction, m_options.secondaryAction,
                                               m_options.tertiaryAction, m_bottomArea);
        m_bottomArea->layout()->addWidget(m_buttonBar);
        // Keyboard users who were on the old bar continue on the new primary button, whichever
        // button they had used.
        if (hadFocus && m_buttonBar->primaryButton()) {
            m_buttonBar->primaryButton()->setFocus(Qt::OtherFocusReason);
        }
    }
    if (m_surface != nullptr) {
        // Other labels can need another width, so the sidebar is measured against the new bar.
        fitSidebar(m_surface->width());
    }
}

void MovraBasicDialog::requestClose()
{
    if (m_confirming) {
        return;
    }
    if (m_options.hasDataChanged && m_options.hasDataChanged()) {
        // Set before the question is shown, so a close request that arrives while it is being
        // opened is ignored as well.
        m_confirming = true;
        QPointer<MovraBasicDialog> self(this);
        DialogRoute* confirmation = showDataLossConfirmationMessageBox(this);
        // When no question could be shown, the flag must be cleared here: no finished signal would
        // ever do it, and every later close request would be dropped.
        if (confirmation == nullptr) {
            m_confirming = false;
            return;
        }
        connect(confirmation, &DialogRoute::finished, this, [self](const QVariant& result) {
            if (!self) {
                return;
            }
            self->m_confirming = false;
            // Only an explicit true closes the dialog. A question dismissed without an answer
            // gives an invalid result, and the dialog stays open, ready for another request.
            if (result.isValid() && result.toBool()) {
                self->closeNow();
            }
        });
        return;
    }
    closeNow();
}

void MovraBasicDialog::closeNow()
{
    // Does nothing unless the dialog sits on an active route with a navigator, so a late
    // confirmation cannot pop a route that has already ended.
    DialogRoute* route = DialogRoute::of(this);
    if (route == nullptr || !route->isActive() || route->navigator() == nullptr) {
        return;
    }
    route->pop();
    emit closed();
}

bool MovraBasicDialog::event(QEvent* event)
{
    // Applies to the first show only; a dialog that is hidden and shown again does not move the
    // focus a second time.
    if (event->type() == QEvent::Show && !m_initialFocusDone) {
        m_initialFocusDone = true;
        // After the first frame the first focusable element of the dialog takes the focus.
        QTimer::singleShot(0, this, [this] {
            QWidget* focus = QApplication::focusWidget();
            // Focus that was already placed inside the dialog, for example by its content, is
            // kept.
            if (focus && isAncestorOf(focus) && focus != this) {
                return;
            }
            // A dialog rebuilt below another one (its data reloaded while the user works in a
            // dialog opened over it) leaves the focus where it is: in the dialog above, or in a
            // list that dialog opened over the whole window, which belongs to no dialog.
            const DialogRoute* own = DialogRoute::of(this);
            if (own != nullptr && own->navigator() != nullptr && own->navigator()->top() != own) {
                return;
            }
            const DialogRoute* focusRoute = focus ? DialogRoute::of(focus) : nullptr;
            if (focusRoute != nullptr && focusRoute != own) {
                return;
            }
            // The focus chain runs through the whole window in a ring, so the walk ends when it is
            // back at the dialog and skips widgets outside it. Widgets that take focus by click
            // only are passed over; if nothing fits, the focus stays where it was.
            for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
                if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this)) {
                    w->setFocus(Qt::TabFocusReason);
                    return;
                }
            }
        });
    }
    return QWidget::event(event);
}

void MovraBasicDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape reaches the dialog when nothing inside took it, so an open dropdown in the dialog
    // (whose own shortcut takes Escape while it shows) closes first; a shortcut here would be
    // ambiguous with it and do nothing at all.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        requestClose();
        return;
    }
    // Other keys go on to the base class, and so does Escape with a modifier such as Shift; the
    // keypad flag alone does not count as one.
    QWidget::keyPressEvent(event);
}

void MovraBasicDialog::resizeEvent(QResizeEvent*)
{
    relayout();
}

// Works from the outside in: size class, visibility, stretch and alignment, corner radius, then
// geometry. Each step reads what the earlier ones set, so the order matters.
void MovraBasicDialog::relayout()
{
    // Restores the former value on every way out, including the early return for full screen.
    const QScopedValueRollback<bool> guard(m_relayouting, true);
    const QRect area = rect();
    m_displaySize = displaySizeFromWidth(area.width());
    m_size = movraDialogSizeFor(m_options.contentStyle, m_displaySize, area.height());
    const bool expands = movraDialogContentExpands(m_options.contentStyle, m_size);

    // Each of these invalidates the surface's layout, whose request comes back here: only what
    // differs is set, so a pass that changes nothing posts nothing.
    if (m_sidebarBox && m_sidebarBox->isVisibleTo(this) != (m_displaySize != DisplaySize::small)) {
        m_sidebarBox->setVisible(m_displaySize != DisplaySize::small);
    }
    // isVisibleTo() tells whether the row would show if the dialog did, so the comparison also
    // holds before the dialog is first shown. Stepper row and sidebar are opposites: a small
    // display gets the first, larger ones the second.
    if (m_stepperRow && m_stepperRow->isVisibleTo(this) != (m_displaySize == DisplaySize::small)) {
        m_stepperRow->setVisible(m_displaySize == DisplaySize::small);
    }
    // Room the content does not take (a fixed-height dialog) stays under the content, so the
    // buttons keep to the bottom edge.
    QWidget* contentInset = m_contentBox->parentWidget();
    const int insetIndex = m_column->indexOf(contentInset);
    if (insetIndex >= 0 && m_column->stretch(insetIndex) != 1) {
        m_column->setStretchFactor(contentInset, 1);
    }
    if (auto* l = qobject_cast<QVBoxLayout*>(contentInset->layout())) {
        // No alignment lets the box fill the inset; top alignment keeps it at its own height, with
        // spare room below it.
        const Qt::Alignment alignment = expands ? Qt::Alignment() : Qt::AlignTop;
        const int index = l->indexOf(m_contentBox);
        if (index >= 0 && l->itemAt(index)->alignment() != alignment) {
            l->setAlignment(m_contentBox, alignment);
        }
    }
    const QSizePolicy policy(QSizePolicy::Preferred, expands ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    if (contentInset->sizePolicy() != policy) {
        contentInset->setSizePolicy(policy);
    }
    // The cast relies on the constructor having created m_surface as a DialogSurface.
    // cornerRadius() reads m_size, which was set above.
    static_cast<DialogSurface*>(m_surface)->setRadius(cornerRadius());

    if (m_size == MovraDialogSize::fullScreen) {
        // Full screen ignores the inset and the constraints.
        m_surface->setGeometry(area);
        fitSidebar(area.width());
        return;
    }
    const int inset = movraDialogInset(m_displaySize);
    // With an inset of 32, an area of 1200 by 900 leaves 1136 by 836.
    const QRect avail = area.adjusted(inset, inset, -inset, -inset);
    const MovraDialogConstraints c = m_options.constraints.value_or(MovraDialogConstraints{});
    const int maxW = qMax(0, qMin(avail.width(), c.maxWidth));
    // Minimums give way to the room there is, which keeps each lower bound at or below its upper
    // one for qBound(). With tight(800, 1000) in 1136 by 836, the width is 800 and both height
    // limits become 836.
    const int minW = qMin(c.minWidth, maxW);
    const int maxH = qMax(0, qMin(avail.height(), c.maxHeight));
    const int minH = qMin(c.minHeight, maxH);
    // Brings the layout up to date with the changes made above; the size hints read below would
    // otherwise be stale.
    m_surface->layout()->activate();
    int width = maxW;
    if (m_options.contentStyle == MovraDialogContentStyle::messageBox) {
        // A message box is as wide as its content needs (at least 280, like any dialog).
        width = qBound(minW, qMax(280, m_surface->sizeHint().width()), maxW);
    }
    int height = maxH;
    if (!expands) {
        // Wrapped text gets taller as it gets narrower, so the height is asked for the width just
        // chosen. That is why the width has to be settled first.
        const int wanted = m_surface->layout()->hasHeightForWidth() ? m_surface->layout()->totalHeightForWidth(width)
                                                                    : m_surface->sizeHint().height();
        // Content taller than the room is held to maxH and does not push the surface past the
        // inset.
        height = qBound(minH, wanted, maxH);
    }
    QRect r(0, 0, width, height);
    r.moveCenter(area.center());
    m_surface->setGeometry(r);
    fitSidebar(width);
}

void MovraBasicDialog::fitSidebar(int surfaceWidth)
{
    if (!m_sidebarBox) {
        return;
    }
    // The sidebar is 300 wide; where the buttons' whole labels would not fit beside it, it gives
    // way (down to a width its title and entries still fit) before any label is cut.
    constexpr int kSidebarWidth = 300;
    constexpr int kNarrowestSidebar = 220;
    int width = kSidebarWidth;
    if (m_buttonBar != nullptr && surfaceWidth > 0) {
        // The room left beside the bar, within the two limits. With a bar 640 wide, a surface of
        // 900 gives 260, one of 1000 gives 300 instead of 360, and one of 800 gives 220 instead of
        // 160.
        width = std::clamp(surfaceWidth - m_buttonBar->sizeHint().width(), kNarrowestSidebar, kSidebarWidth);
    }
    // Setting a fixed width makes the surface's layout ask for another pass, so an unchanged width
    // is left alone and the passes come to an end.
    if (m_sidebarBox->minimumWidth() != width || m_sidebarBox->maximumWidth() != width) {
        m_sidebarBox->setFixedWidth(width);
    }
}

} // namespace movra
