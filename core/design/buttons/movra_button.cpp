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
    explicit ButtonOutline(MovraButton* button) : QWidget(button), m_button(button)
    {
        setObjectName(QStringLiteral("movra-button-outline"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBorder(painter, QRectF(rect()), m_button->look());
    }

private:
    MovraButton* m_button;
};

// The outline is there only while the look draws a border (a link's only with the focus): a
// button without one is one widget less to show and paint in every list of such buttons.
void showOutline(QWidget* outline, const ButtonLook& look)
{
    const bool border = look.border && look.border->width > 0;
    if (outline->isHidden() == border) {
        outline->setVisible(border);
    }
}

// The width the text takes, its glyphs' ink included (a last letter may reach past its advance).
qreal inkWidth(const QFontMetricsF& fm, const QString& text)
{
    return qMax(fm.horizontalAdvance(text), fm.boundingRect(text).right());
}
} // namespace

MovraButton::MovraButton(ButtonType type, MovraButtonOptions options, QWidget* parent)
    : QAbstractButton(parent)
    , m_type(type)
    , m_options(std::move(options))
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
    m_options = std::move(options);
    applyOptions();
}

void MovraButton::setOnPressed(std::function<void()> onPressed)
{
    // Only whether there is a callback shows: a new one in place of another changes nothing to
    // lay out or paint.
    const bool wasEnabled = static_cast<bool>(m_options.onPressed);
    m_options.onPressed = std::move(onPressed);
    if (static_cast<bool>(m_options.onPressed) != wasEnabled || isEnabled() != wasEnabled) {
        applyOptions();
    }
}

void MovraButton::setSelected(bool selected)
{
    m_options.isSelected = selected;
    update();
}

void MovraButton::applyOptions()
{
    // Disabled buttons cannot be clicked and are skipped by Tab.
    setEnabled(static_cast<bool>(m_options.onPressed));
    setToolTip(isIconOnly() && m_options.tooltip ? *m_options.tooltip : QString());
    setAccessibleName(m_options.label.value_or(m_options.tooltip.value_or(QString())));
    const bool expanded = buttonFillsWidth(m_type, m_options.isExpanded);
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
    if (m_child) {
        m_child->deleteLater();
    }
    m_child = child;
    if (m_child == nullptr) {
        delete m_outline.data();
        update();
        return;
    }
    if (layout() == nullptr) {
        auto* l = new QHBoxLayout(this);
        l->setSpacing(0);
    }
    layout()->setContentsMargins(look().padding);
    layout()->addWidget(m_child);
    m_child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_child->setFocusPolicy(Qt::NoFocus);
    // Avatars draw their own ring and never get a border.
    if (!m_outline && m_type != ButtonType::avatar) {
        m_outline = new ButtonOutline(this);
    }
    if (m_outline) {
        m_outline->setGeometry(rect());
        showOutline(m_outline, look());
        m_outline->raise();
    }
    applyOptions();
}

bool MovraButton::isIconOnly() const
{
    return buttonIsIconOnly(m_type, m_options.label.has_value(), m_child != nullptr, m_options.iconData.has_value());
}

InteractionStates MovraButton::states() const
{
    if (m_previewStates) {
        return *m_previewStates;
    }
    InteractionStates s;
    s.hovered = m_hovered && isEnabled();
    s.pressed = isDown();
    // Frames mark the keyboard's focus; a label button that was clicked keeps its focus visibly,
    // so the user sees which action just ran.
    s.focused = FocusFrames::shownOn(this) || (hasFocus() && m_focusedByClick && !isIconOnly());
    s.disabled = !isEnabled();
    return s;
}

ButtonLook MovraButton::look() const
{
    ButtonStyleParams p;
    p.type = m_type;
    p.isIconOnly = isIconOnly();
    p.isExpanded = buttonIsExpanded(m_type, m_options.isExpanded);
    p.isSelected = m_options.isSelected;
    return resolveButtonLook(p, states(), movraOf(this));
}

void MovraButton::setIconTurns(qreal turns)
{
    m_iconTurns = turns;
    update();
}

void MovraButton::setPreviewStates(std::optional<InteractionStates> states)
{
    m_previewStates = states;
    statesMaybeChanged();
    update();
}

QString MovraButton::labelText() const
{
    return m_options.label.value_or(QString());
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
    if (m_child) {
        const QSize cs = m_child->sizeHint();
        contentW = cs.width();
        contentH = cs.height();
    } else {
        margins = labelMargins(l);
        contentW = static_cast<int>(std::ceil(textWidth(l.label.font(), labelText())));
        contentH = static_cast<int>(std::ceil(l.label.lineHeightPixels()));
        if (m_options.iconData) {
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
    if (m_child) {
        // The content decides how far it can shrink.
        return QSize(qMax(l.padding.left() + l.padding.right(), l.minimumSize.width()), sizeHint().height());
    }
    // A row too narrow for its buttons cuts long labels with an ellipsis, but never below the
    // first characters of a label: a short one (such as "Back") stays whole.
    const QString label = labelText();
    const QFont font = l.label.font();
    qreal text = textWidth(font, label);
    if (label.size() > kMinimumShownCharacters) {
        text = qMin(text, textWidth(font, label.left(kMinimumShownCharacters) + QChar(0x2026)));
    }
    const QMargins margins = labelMargins(l);
    int w = margins.left() + margins.right() + static_cast<int>(std::ceil(text));
    if (m_options.iconData) {
        w += kIconSize + (label.isEmpty() ? 0 : kIconGap);
    }
    return QSize(qMax(w, l.minimumSize.width()), sizeHint().height());
}

qreal MovraButton::textWidth(const QFont& font, const QString& text) const
{
    for (const std::optional<MeasuredText>& measured : m_measured) {
        if (measured && measured->text == text && measured->font == font) {
            return measured->width;
        }
    }
    const qreal width = inkWidth(QFontMetricsF(font), text);
    m_measured[m_nextMeasured] = MeasuredText{font, text, width};
    m_nextMeasured = (m_nextMeasured + 1) % m_measured.size();
    return width;
}

MovraButton::LabelPlacement MovraButton::placeLabel(const ButtonLook& l, const QRectF& area) const
{
    LabelPlacement placement;
    const QRectF content = area.marginsRemoved(QMarginsF(labelMargins(l)));
    const QFontMetricsF fm(l.label.font());
    const qreal iconW = m_options.iconData ? kIconSize + (labelText().isEmpty() ? 0 : kIconGap) : 0;
    const qreal room = qMax<qreal>(0, content.width() - iconW);
    // Shown whole whenever its ink fits; otherwise cut to the room left.
    const QFont font = l.label.font();
    placement.text = textWidth(font, labelText()) <= room + 0.01 ? labelText()
                                                                 : fm.elidedText(labelText(), Qt::ElideRight, room);
    const qreal shownWidth = textWidth(font, placement.text);
    const qreal total = iconW + shownWidth;
    const Qt::Alignment align = m_options.labelAlignment.value_or(Qt::AlignCenter);
    qreal x = content.left() + (content.width() - total) / 2;
    if (align & Qt::AlignLeft) {
        x = content.left();
    } else if (align & Qt::AlignRight) {
        x = content.right() - total;
    }
    if (m_options.iconData) {
        placement.iconRect = QRectF(x, content.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        x += iconW;
    }
    placement.textRect = QRectF(x, content.center().y() - fm.height() / 2, shownWidth, fm.height());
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
    const bool fills = l.background && qAlpha(*l.background) > 0;
    if (m_child && !fills) {
        return; // nothing of its own under the content (a link row in a list, as a rule)
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    if (fills) {
        QPainterPath path;
        path.addRoundedRect(r, 4, 4);
        painter.fillPath(path, QColor::fromRgba(*l.background));
    }
    if (m_child) {
        return; // its outline is drawn over the content
    }
    paintBorder(painter, r, l);
    const QColor iconColor = QColor::fromRgba(l.icon);
    if (isIconOnly()) {
        if (!m_options.iconData) {
            return;
        }
        painter.save();
        painter.translate(r.center());
        painter.rotate(m_iconTurns * 360.0);
        IconFont::paint(painter, QRectF(-kIconSize / 2.0, -kIconSize / 2.0, kIconSize, kIconSize), *m_options.iconData,
                        iconColor);
        painter.restore();
        return;
    }
    const LabelPlacement placement = placeLabel(l, r);
    if (m_options.iconData) {
        IconFont::paint(painter, placement.iconRect, *m_options.iconData, iconColor);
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
    if (!m_options.onPressed) {
        return;
    }
    // Copy first: the callback may rebuild or delete this button.
    auto callback = m_options.onPressed;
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
    default: QAbstractButton::keyPressEvent(event);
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
    m_hovered = true;
    statesMaybeChanged();
    QAbstractButton::enterEvent(event);
}

void MovraButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    statesMaybeChanged();
    QAbstractButton::leaveEvent(event);
}

void MovraButton::focusInEvent(QFocusEvent* event)
{
    m_focusedByClick = event->reason() == Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
    statesMaybeChanged();
}

void MovraButton::focusOutEvent(QFocusEvent* event)
{
    m_focusedByClick = false;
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
    if (event->type() == QEvent::Resize && m_outline) {
        m_outline->setGeometry(rect());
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
    if (now == m_lastStates) {
        update();
        return;
    }
    m_lastStates = now;
    update();
    if (m_outline) {
        showOutline(m_outline, look());
        m_outline->update();
    }
    emit statesChanged(now);
}

} // namespace movra
