#include "core/design/buttons/movra_button.h"

#include "core/design/focus/focus_frames.h"
#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QPainterPath>

#include <cmath>

namespace movra {

namespace {
constexpr int kIconSize = 20;
constexpr int kIconGap = 8;
// The focus border is drawn inside the button: a label keeps clear of it even where the style
// has no padding (links), so the border never covers a letter.
constexpr int kFocusBorder = 2;
// Squeezed by its row, a label button still shows this many characters of its label (a
// shorter label whole), followed by an ellipsis.
constexpr int kMinimumShownCharacters = 16;

QMargins labelMargins(const ButtonLook& look)
{
    return QMargins(qMax(look.padding.left(), kFocusBorder), look.padding.top(),
                    qMax(look.padding.right(), kFocusBorder), look.padding.bottom());
}

void paintBorder(QPainter& painter, const QRectF& r, const ButtonLook& look)
{
    if (!look.border || look.border->width <= 0) {
        return;
    }
    const double bw = look.border->width;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(look.border->color), bw));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 4 - bw / 2, 4 - bw / 2);
}

// The border of a button with content of its own, drawn over that content: a step line or a
// picture reaching the button's edge runs under the frame instead of across it.
class ButtonOutline : public QWidget
{
public:
    explicit ButtonOutline(MovraButton* button) : QWidget(button), button_(button)
    {
        setObjectName(QStringLiteral("movra-button-outline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorder(painter, QRectF(rect()), button_->look());
    }

private:
    MovraButton* button_;
};

// The width the text takes, its glyphs' ink included (a last letter may reach past its advance).
qreal textWidth(const QFontMetricsF& fm, const QString& text)
{
    return qMax(fm.horizontalAdvance(text), fm.boundingRect(text).right());
}
} // namespace

MovraButton::MovraButton(ButtonType type, MovraButtonOptions options, QWidget* parent)
    : QAbstractButton(parent), type_(type), options_(std::move(options))
{
    ensureDesignResources();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCheckable(false);
    connect(this, &QAbstractButton::clicked, this, &MovraButton::onClicked);
    connect(this, &QAbstractButton::pressed, this, &MovraButton::statesMaybeChanged);
    connect(this, &QAbstractButton::released, this, &MovraButton::statesMaybeChanged);
    FocusFrames::watch(this, [this] {
        if (hasFocus()) {
            statesMaybeChanged();
        }
    });
    applyOptions();
}

MovraButton::~MovraButton() = default;

MovraButton* MovraButton::primary(MovraButtonOptions o, QWidget* parent)
{
    o.isSelected = false;
    return new MovraButton(ButtonType::primary, std::move(o), parent);
}
MovraButton* MovraButton::secondary(MovraButtonOptions o, QWidget* parent)
{
    o.isSelected = false;
    return new MovraButton(ButtonType::secondary, std::move(o), parent);
}
MovraButton* MovraButton::tertiary(MovraButtonOptions o, QWidget* parent)
{
    o.isSelected = false;
    return new MovraButton(ButtonType::tertiary, std::move(o), parent);
}
MovraButton* MovraButton::link(MovraButtonOptions o, QWidget* parent)
{
    o.isSelected = false;
    return new MovraButton(ButtonType::link, std::move(o), parent);
}

void MovraButton::setOptions(MovraButtonOptions options)
{
    options_ = std::move(options);
    applyOptions();
}

void MovraButton::setOnPressed(std::function<void()> onPressed)
{
    // Only whether there is a callback shows: a new one in place of another changes nothing to
    // lay out or paint.
    const bool wasEnabled = static_cast<bool>(options_.onPressed);
    options_.onPressed = std::move(onPressed);
    if (static_cast<bool>(options_.onPressed) != wasEnabled || isEnabled() != wasEnabled) {
        applyOptions();
    }
}

void MovraButton::setSelected(bool selected)
{
    options_.isSelected = selected;
    update();
}

void MovraButton::applyOptions()
{
    // Disabled buttons cannot be clicked and are skipped by Tab.
    setEnabled(static_cast<bool>(options_.onPressed));
    setToolTip(isIconOnly() && options_.tooltip ? *options_.tooltip : QString());
    setAccessibleName(options_.label.value_or(options_.tooltip.value_or(QString())));
    const bool expanded = buttonFillsWidth(type_, options_.isExpanded);
    setSizePolicy(expanded ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (auto* l = layout()) {
        l->setContentsMargins(look().padding);
    }
    updateGeometry();
    update();
    statesMaybeChanged();
}

void MovraButton::setChild(QWidget* child)
{
    if (child_) {
        child_->deleteLater();
    }
    child_ = child;
    if (child_ == nullptr) {
        delete outline_.data();
        update();
        return;
    }
    if (layout() == nullptr) {
        auto* l = new QHBoxLayout(this);
        l->setSpacing(0);
    }
    layout()->setContentsMargins(look().padding);
    layout()->addWidget(child_);
    child_->setAttribute(Qt::WA_TransparentForMouseEvents);
    child_->setFocusPolicy(Qt::NoFocus);
    // Avatars draw their own ring and never get a border.
    if (!outline_ && type_ != ButtonType::avatar) {
        outline_ = new ButtonOutline(this);
    }
    if (outline_) {
        outline_->setGeometry(rect());
        outline_->show();
        outline_->raise();
    }
    applyOptions();
}

bool MovraButton::isIconOnly() const
{
    return buttonIsIconOnly(type_, options_.label.has_value(), child_ != nullptr, options_.iconData.has_value());
}

InteractionStates MovraButton::states() const
{
    if (previewStates_) {
        return *previewStates_;
    }
    InteractionStates s;
    s.hovered = hovered_ && isEnabled();
    s.pressed = isDown();
    // Frames mark the keyboard's focus; a label button that was clicked keeps its focus visibly,
    // so the user sees which action just ran.
    s.focused = FocusFrames::shownOn(this) || (hasFocus() && focusedByClick_ && !isIconOnly());
    s.disabled = !isEnabled();
    return s;
}

ButtonLook MovraButton::look() const
{
    ButtonStyleParams p;
    p.type = type_;
    p.isIconOnly = isIconOnly();
    p.isExpanded = buttonIsExpanded(type_, options_.isExpanded);
    p.isSelected = options_.isSelected;
    return resolveButtonLook(p, states(), movraOf(this));
}

void MovraButton::setIconTurns(qreal turns)
{
    iconTurns_ = turns;
    update();
}

void MovraButton::setPreviewStates(std::optional<InteractionStates> states)
{
    previewStates_ = states;
    statesMaybeChanged();
    update();
}

QString MovraButton::labelText() const
{
    return options_.label.value_or(QString());
}

QSize MovraButton::sizeHint() const
{
    const ButtonLook l = look();
    if (isIconOnly()) {
        return l.minimumSize.expandedTo(QSize(kIconSize, kIconSize));
    }
    int contentW = 0;
    int contentH = 0;
    QMargins margins = l.padding;
    if (child_) {
        const QSize cs = child_->sizeHint();
        contentW = cs.width();
        contentH = cs.height();
    } else {
        margins = labelMargins(l);
        const QFontMetricsF fm(l.label.font());
        contentW = static_cast<int>(std::ceil(textWidth(fm, labelText())));
        contentH = static_cast<int>(std::ceil(l.label.lineHeightPixels()));
        if (options_.iconData) {
            contentW += kIconSize + (labelText().isEmpty() ? 0 : kIconGap);
            contentH = qMax(contentH, kIconSize);
        }
    }
    const int w = contentW + margins.left() + margins.right();
    const int h = contentH + margins.top() + margins.bottom();
    return QSize(qMax(w, l.minimumSize.width()), qMax(h, l.minimumSize.height()));
}

QSize MovraButton::minimumSizeHint() const
{
    const ButtonLook l = look();
    if (isIconOnly()) {
        return sizeHint();
    }
    if (child_) {
        // The content decides how far it can shrink.
        return QSize(qMax(l.padding.left() + l.padding.right(), l.minimumSize.width()), sizeHint().height());
    }
    // A row too narrow for its buttons cuts long labels with an ellipsis, but never below the
    // first characters of a label: a short one (such as "Back") stays whole.
    const QString label = labelText();
    const QFontMetricsF fm(l.label.font());
    qreal text = textWidth(fm, label);
    if (label.size() > kMinimumShownCharacters) {
        text = qMin(text, textWidth(fm, label.left(kMinimumShownCharacters) + QChar(0x2026)));
    }
    const QMargins margins = labelMargins(l);
    int w = margins.left() + margins.right() + static_cast<int>(std::ceil(text));
    if (options_.iconData) {
        w += kIconSize + (label.isEmpty() ? 0 : kIconGap);
    }
    return QSize(qMax(w, l.minimumSize.width()), sizeHint().height());
}

MovraButton::LabelPlacement MovraButton::placeLabel(const ButtonLook& l, const QRectF& area) const
{
    LabelPlacement placement;
    const QRectF content = area.marginsRemoved(QMarginsF(labelMargins(l)));
    const QFontMetricsF fm(l.label.font());
    const qreal iconW = options_.iconData ? kIconSize + (labelText().isEmpty() ? 0 : kIconGap) : 0;
    const qreal room = qMax<qreal>(0, content.width() - iconW);
    // Shown whole whenever its ink fits; otherwise cut to the room left.
    placement.text = textWidth(fm, labelText()) <= room + 0.01 ? labelText()
                                                               : fm.elidedText(labelText(), Qt::ElideRight, room);
    const qreal total = iconW + textWidth(fm, placement.text);
    const Qt::Alignment align = options_.labelAlignment.value_or(Qt::AlignCenter);
    qreal x = content.left() + (content.width() - total) / 2;
    if (align & Qt::AlignLeft) {
        x = content.left();
    } else if (align & Qt::AlignRight) {
        x = content.right() - total;
    }
    if (options_.iconData) {
        placement.iconRect = QRectF(x, content.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        x += iconW;
    }
    placement.textRect = QRectF(x, content.center().y() - fm.height() / 2, textWidth(fm, placement.text), fm.height());
    return placement;
}

QString MovraButton::shownLabel() const
{
    return placeLabel(look(), QRectF(rect())).text;
}

QRectF MovraButton::labelRect() const
{
    return placeLabel(look(), QRectF(rect())).textRect;
}

void MovraButton::paintEvent(QPaintEvent*)
{
    const ButtonLook l = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    if (l.background && qAlpha(*l.background) > 0) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        painter.fillPath(path, QColor::fromRgba(*l.background));
    }
    if (child_) {
        return; // its outline is drawn over the content
    }
    paintBorder(painter, r, l);
    const QColor iconColor = QColor::fromRgba(l.icon);
    if (isIconOnly()) {
        if (!options_.iconData) {
            return;
        }
        painter.save();
        painter.translate(r.center());
        painter.rotate(iconTurns_ * 360.0);
        IconFont::paint(painter, QRectF(-kIconSize / 2.0, -kIconSize / 2.0, kIconSize, kIconSize), *options_.iconData,
                        iconColor);
        painter.restore();
        return;
    }
    const LabelPlacement placement = placeLabel(l, r);
    if (options_.iconData) {
        IconFont::paint(painter, placement.iconRect, *options_.iconData, iconColor);
    }
    if (!placement.text.isEmpty() && l.label.color && qAlpha(*l.label.color) > 0) {
        const QFont font = l.label.font();
        const QFontMetricsF fm(font);
        painter.setFont(font);
        painter.setPen(QColor::fromRgba(*l.label.color));
        const qreal baseline = placement.textRect.center().y() + (fm.ascent() - fm.descent()) / 2;
        painter.drawText(QPointF(placement.textRect.left(), baseline), placement.text);
    }
}

void MovraButton::onClicked()
{
    if (!options_.onPressed) {
        return;
    }
    // Copy first: the callback may rebuild or delete this button.
    auto callback = options_.onPressed;
    // The button takes the focus first, so that a callback that moves the focus on
    // (opening a list, a dialog) keeps its choice.
    setFocus(Qt::OtherFocusReason);
    callback();
}

void MovraButton::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
        if (event->modifiers() & ~Qt::KeypadModifier) {
            event->ignore();
            return;
        }
        if (isEnabled()) {
            click();
        }
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Arrows belong to the application's directional focus, not to button groups.
        event->ignore();
        return;
    default:
        QAbstractButton::keyPressEvent(event);
    }
}

void MovraButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        event->accept(); // activated on press already
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void MovraButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    statesMaybeChanged();
    QAbstractButton::enterEvent(event);
}

void MovraButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    statesMaybeChanged();
    QAbstractButton::leaveEvent(event);
}

void MovraButton::focusInEvent(QFocusEvent* event)
{
    focusedByClick_ = event->reason() == Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
    statesMaybeChanged();
}

void MovraButton::focusOutEvent(QFocusEvent* event)
{
    focusedByClick_ = false;
    QAbstractButton::focusOutEvent(event);
    statesMaybeChanged();
}

bool MovraButton::event(QEvent* event)
{
    // A label cut short by a narrow row shows itself whole on hover (unless a tooltip is set).
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && !labelText().isEmpty()) {
        if (shownLabel() != labelText()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), labelText(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Resize && outline_) {
        outline_->setGeometry(rect());
    }
    if (event->type() == QEvent::EnabledChange || event->type() == themeChangeEventType()) {
        statesMaybeChanged();
        updateGeometry();
    }
    return QAbstractButton::event(event);
}

void MovraButton::statesMaybeChanged()
{
    const InteractionStates now = states();
    if (now == lastStates_) {
        update();
        return;
    }
    lastStates_ = now;
    update();
    if (outline_) {
        outline_->update();
    }
    emit statesChanged(now);
}

} // namespace movra
