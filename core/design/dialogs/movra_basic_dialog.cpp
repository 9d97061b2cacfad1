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
    if (style == MovraDialogContentStyle::messageBox) {
        return MovraDialogSize::standard;
    }
    if (displaySize != DisplaySize::large) {
        return MovraDialogSize::fullScreen;
    }
    return windowHeight < 750 ? MovraDialogSize::fullScreen : MovraDialogSize::standard;
}

bool movraDialogContentExpands(MovraDialogContentStyle style, MovraDialogSize size)
{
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
        : QWidget(parent), color_(std::move(color))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(color_(movraOf(this))));
    }

private:
    std::function<QRgb(const MovraThemeData&)> color_;
};

// The dialog's surface: the background colour with the corner radius; the mask keeps the
// children's own fills inside the rounded corners.
class DialogSurface : public QWidget
{
public:
    DialogSurface(std::optional<QRgb> color, bool surfaceRole, QWidget* parent)
        : QWidget(parent), color_(color), surfaceRole_(surfaceRole)
    {
    }

    void setRadius(int radius)
    {
        if (radius_ != radius) {
            radius_ = radius;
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
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        const MovraColor& roles = movraOf(this).color;
        p.fillPath(path, QColor::fromRgba(color_ ? *color_ : surfaceRole_ ? roles.surface : roles.background));
    }
    void resizeEvent(QResizeEvent*) override { updateMask(); }
    // Presses on the dialog itself never reach the barrier below it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    void updateMask()
    {
        if (radius_ <= 0) {
            clearMask();
            return;
        }
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

    std::optional<QRgb> color_;
    bool surfaceRole_;
    int radius_ = 0;
};

// The dialog whose action is running right now (actions run one at a time on the UI thread),
// so that an action can close its own dialog (popAction).
QList<QPointer<MovraBasicDialog>>& pressingStack()
{
    static QList<QPointer<MovraBasicDialog>> stack;
    return stack;
}

std::optional<MovraBottomButtonBarAction> wrapped(MovraBasicDialog* dialog,
                                                  const std::optional<MovraBottomButtonBarAction>& action)
{
    if (!action) {
        return std::nullopt;
    }
    const ActionCallback inner = action->onPressed();
    ActionCallback outer;
    if (inner) {
        outer = ActionCallback([dialog, inner] {
            pressingStack().append(QPointer<MovraBasicDialog>(dialog));
            inner();
            pressingStack().removeLast();
        });
    }
    return MovraBottomButtonBarAction(action->requiredLabel(), outer, action->iconData(), action->tooltip());
}

} // namespace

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
    title_ = new MovraText(MovraTextDef::headlineLarge(title, textOptions), row);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    rowLayout->addWidget(title_, 1, Qt::AlignVCenter);
    if (onClose) {
        close_ = MovraButton::link(
            MovraButtonOptions().withIcon(0xE08D).withTooltip(dialog_texts::cancel()).withOnPressed(std::move(onClose)),
            row);
        close_->setObjectName(QStringLiteral("close-button-dialog-headline-bar"));
        rowLayout->addWidget(close_, 0, Qt::AlignVCenter);
    }
    column->addWidget(row);
    column->addWidget(new MovraDivider(MovraDividerOptions{}, this));
}

void MovraDialogHeadlineBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(movraOf(this).color.surface));
}

MovraChildSize::MovraChildSize(QWidget* child, QWidget* parent) : QWidget(parent), child_(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child) {
        layout->addWidget(child);
    }
    setDropdownContainer(this);
}

MovraBasicDialog::MovraBasicDialog(MovraBasicDialogOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(QStringLiteral("movra-basic-dialog"));
    setFocusPolicy(Qt::NoFocus);
    surface_ = new DialogSurface(options_.backgroundColor, options_.surfaceRoleBackground, this);
    surface_->setObjectName(QStringLiteral("movra-dialog-surface"));
    auto* row = new QHBoxLayout(surface_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Widgets are added in their visual order, which is also the Tab order:
    // sidebar, headline, stepper row, header, content, bottom bar.
    if (options_.sidebar) {
        sidebarBox_ = new QWidget(surface_);
        sidebarBox_->setObjectName(QStringLiteral("movra-dialog-sidebar"));
        sidebarBox_->setFixedWidth(300);
        auto* l = new QVBoxLayout(sidebarBox_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(options_.sidebar);
        row->addWidget(sidebarBox_);
    }
    auto* columnBox = new QWidget(surface_);
    column_ = new QVBoxLayout(columnBox);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    row->addWidget(columnBox, 1);

    if (options_.headlineBuilder) {
        headline_ = options_.headlineBuilder(columnBox);
        if (headline_) {
            headline_->setParent(columnBox);
            column_->addWidget(headline_);
        }
    }
    if (options_.horizontalStepper) {
        stepperRow_ = new QWidget(columnBox);
        stepperRow_->setObjectName(QStringLiteral("movra-dialog-stepper-row"));
        stepperRow_->setFixedHeight(56);
        auto* l = new QVBoxLayout(stepperRow_);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(options_.horizontalStepper, 0, Qt::AlignVCenter);
        column_->addWidget(stepperRow_);
    }
    if (options_.header) {
        headerBand_ = new QWidget(columnBox);
        headerBand_->setObjectName(QStringLiteral("movra-dialog-header"));
        auto* l = new QVBoxLayout(headerBand_);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* band = new FilledBox([](const MovraThemeData& t) { return t.color.surface; }, headerBand_);
        band->setMinimumHeight(56);
        auto* bl = new QVBoxLayout(band);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->addWidget(options_.header, 0, Qt::AlignCenter);
        l->addWidget(band);
        l->addWidget(new MovraDivider(MovraDividerOptions{}, headerBand_));
        column_->addWidget(headerBand_);
    }
    auto* contentInset = new QWidget(columnBox);
    auto* cl = new QVBoxLayout(contentInset);
    cl->setContentsMargins(16, 16, 16, 16);
    contentBox_ = new MovraChildSize(options_.content, contentInset);
    contentBox_->setObjectName(QStringLiteral("movra-dialog-content"));
    cl->addWidget(contentBox_);
    column_->addWidget(contentInset);

    bottomArea_ = new QWidget(columnBox);
    bottomArea_->setObjectName(QStringLiteral("movra-dialog-bottom-area"));
    bottomArea_->setMinimumHeight(72);
    auto* bottom = new QVBoxLayout(bottomArea_);
    bottom->setContentsMargins(0, 0, 0, 0);
    column_->addWidget(bottomArea_);
    setActions(options_.primaryAction, options_.secondaryAction, options_.tertiaryAction);

    QList<std::pair<QKeyCombination, Intent>> keys = {
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Return), Intent::activatePrimaryButton},
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter), Intent::activatePrimaryButton},
    };
    new ActionDetector(this, keys, {{Intent::activatePrimaryButton, [this] { activatePrimary(); }}});
    surface_->installEventFilter(this);
    relayout();
}

bool MovraBasicDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The content changed its size needs: place the surface again, once for a burst of requests,
    // and only where the surface's size follows its content (an expanding dialog takes the room
    // it is given whatever the content needs).
    if (watched == surface_ && event->type() == QEvent::LayoutRequest && !relayouting_ && !relayoutPending_
        && surfaceFollowsContent()) {
        relayoutPending_ = true;
        QTimer::singleShot(0, this, [this] {
            relayoutPending_ = false;
            relayout();
        });
    }
    return QWidget::eventFilter(watched, event);
}

bool MovraBasicDialog::surfaceFollowsContent() const
{
    if (options_.contentStyle == MovraDialogContentStyle::messageBox) {
        return true;
    }
    return size_ == MovraDialogSize::standard && !movraDialogContentExpands(options_.contentStyle, size_);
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
    if (options_.primaryAction && options_.primaryAction->onPressed()) {
        options_.primaryAction->onPressed()();
    }
}

void MovraBasicDialog::setActions(std::optional<MovraBottomButtonBarAction> primaryAction,
                                  std::optional<MovraBottomButtonBarAction> secondaryAction,
                                  std::optional<MovraBottomButtonBarAction> tertiaryAction)
{
    options_.primaryAction = wrapped(this, primaryAction);
    options_.secondaryAction = wrapped(this, secondaryAction);
    options_.tertiaryAction = wrapped(this, tertiaryAction);
    const bool hadFocus = buttonBar_ && buttonBar_->isAncestorOf(QApplication::focusWidget());
    if (buttonBar_) {
        buttonBar_->hide();
        buttonBar_->deleteLater();
        buttonBar_ = nullptr;
    }
    if (options_.primaryAction) {
        buttonBar_ = new MovraBottomButtonBar(*options_.primaryAction, options_.secondaryAction,
                                              options_.tertiaryAction, bottomArea_);
        bottomArea_->layout()->addWidget(buttonBar_);
        if (hadFocus && buttonBar_->primaryButton()) {
            buttonBar_->primaryButton()->setFocus(Qt::OtherFocusReason);
        }
    }
    if (surface_ != nullptr) {
        fitSidebar(surface_->width());
    }
}

void MovraBasicDialog::requestClose()
{
    if (confirming_) {
        return;
    }
    if (options_.hasDataChanged && options_.hasDataChanged()) {
        confirming_ = true;
        QPointer<MovraBasicDialog> self(this);
        DialogRoute* confirmation = showDataLossConfirmationMessageBox(this);
        if (confirmation == nullptr) {
            confirming_ = false;
            return;
        }
        connect(confirmation, &DialogRoute::finished, this, [self](const QVariant& result) {
            if (!self) {
                return;
            }
            self->confirming_ = false;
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
    DialogRoute* route = DialogRoute::of(this);
    if (route == nullptr || !route->isActive() || route->navigator() == nullptr) {
        return;
    }
    route->pop();
    emit closed();
}

bool MovraBasicDialog::event(QEvent* event)
{
    if (event->type() == QEvent::Show && !initialFocusDone_) {
        initialFocusDone_ = true;
        // After the first frame the first focusable element of the dialog takes the focus.
        QTimer::singleShot(0, this, [this] {
            QWidget* focus = QApplication::focusWidget();
            if (focus && isAncestorOf(focus) && focus != this) {
                return;
            }
            // A dialog rebuilt below another one (its data reloaded while the user works in a
            // dialog opened over it) leaves the focus in the dialog above.
            const DialogRoute* focusRoute = focus ? DialogRoute::of(focus) : nullptr;
            if (focusRoute != nullptr && focusRoute != DialogRoute::of(this)) {
                return;
            }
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
    QWidget::keyPressEvent(event);
}

void MovraBasicDialog::resizeEvent(QResizeEvent*)
{
    relayout();
}

void MovraBasicDialog::relayout()
{
    const QScopedValueRollback<bool> guard(relayouting_, true);
    const QRect area = rect();
    displaySize_ = displaySizeFromWidth(area.width());
    size_ = movraDialogSizeFor(options_.contentStyle, displaySize_, area.height());
    const bool expands = movraDialogContentExpands(options_.contentStyle, size_);

    // Each of these invalidates the surface's layout, whose request comes back here: only what
    // differs is set, so a pass that changes nothing posts nothing.
    if (sidebarBox_ && sidebarBox_->isVisibleTo(this) != (displaySize_ != DisplaySize::small)) {
        sidebarBox_->setVisible(displaySize_ != DisplaySize::small);
    }
    if (stepperRow_ && stepperRow_->isVisibleTo(this) != (displaySize_ == DisplaySize::small)) {
        stepperRow_->setVisible(displaySize_ == DisplaySize::small);
    }
    // Room the content does not take (a fixed-height dialog) stays under the content, so the
    // buttons keep to the bottom edge.
    QWidget* contentInset = contentBox_->parentWidget();
    const int insetIndex = column_->indexOf(contentInset);
    if (insetIndex >= 0 && column_->stretch(insetIndex) != 1) {
        column_->setStretchFactor(contentInset, 1);
    }
    if (auto* l = qobject_cast<QVBoxLayout*>(contentInset->layout())) {
        const Qt::Alignment alignment = expands ? Qt::Alignment() : Qt::AlignTop;
        const int index = l->indexOf(contentBox_);
        if (index >= 0 && l->itemAt(index)->alignment() != alignment) {
            l->setAlignment(contentBox_, alignment);
        }
    }
    const QSizePolicy policy(QSizePolicy::Preferred, expands ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    if (contentInset->sizePolicy() != policy) {
        contentInset->setSizePolicy(policy);
    }
    static_cast<DialogSurface*>(surface_)->setRadius(cornerRadius());

    if (size_ == MovraDialogSize::fullScreen) {
        surface_->setGeometry(area);
        fitSidebar(area.width());
        return;
    }
    const int inset = movraDialogInset(displaySize_);
    const QRect avail = area.adjusted(inset, inset, -inset, -inset);
    const MovraDialogConstraints c = options_.constraints.value_or(MovraDialogConstraints{});
    const int maxW = qMax(0, qMin(avail.width(), c.maxWidth));
    const int minW = qMin(c.minWidth, maxW);
    const int maxH = qMax(0, qMin(avail.height(), c.maxHeight));
    const int minH = qMin(c.minHeight, maxH);
    surface_->layout()->activate();
    int width = maxW;
    if (options_.contentStyle == MovraDialogContentStyle::messageBox) {
        // A message box is as wide as its content needs (at least 280, like any dialog).
        width = qBound(minW, qMax(280, surface_->sizeHint().width()), maxW);
    }
    int height = maxH;
    if (!expands) {
        const int wanted = surface_->layout()->hasHeightForWidth() ? surface_->layout()->totalHeightForWidth(width)
                                                                   : surface_->sizeHint().height();
        height = qBound(minH, wanted, maxH);
    }
    QRect r(0, 0, width, height);
    r.moveCenter(area.center());
    surface_->setGeometry(r);
    fitSidebar(width);
}

void MovraBasicDialog::fitSidebar(int surfaceWidth)
{
    if (!sidebarBox_) {
        return;
    }
    // The sidebar is 300 wide; where the buttons' whole labels would not fit beside it, it gives
    // way (down to a width its title and entries still fit) before any label is cut.
    constexpr int kSidebarWidth = 300;
    constexpr int kNarrowestSidebar = 220;
    int width = kSidebarWidth;
    if (buttonBar_ != nullptr && surfaceWidth > 0) {
        width = std::clamp(surfaceWidth - buttonBar_->sizeHint().width(), kNarrowestSidebar, kSidebarWidth);
    }
    if (sidebarBox_->minimumWidth() != width || sidebarBox_->maximumWidth() != width) {
        sidebarBox_->setFixedWidth(width);
    }
}

} // namespace movra
