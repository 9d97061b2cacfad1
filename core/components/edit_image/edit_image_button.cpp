/*
 * Paints a clickable image field and the cards that frame it. The look is worked out by a plain
 * function from five flags, and look() feeds it the widget's current state at each paint, so a
 * state change needs nothing more than update(). The card builds the button, hands it to its base
 * class as an ordinary child and then looks it up again to set its minimum size.
 */
#include "core/components/edit_image/edit_image_button.h"

#include "core/components/edit_image/image_checks.h"

#include "core/design/focus/focus_frames.h"
#include "core/design/icons/icon_font.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace movra {

namespace {

constexpr IconGlyph kChangeGlyph = 0xE012;
constexpr IconGlyph kAddGlyph = 0xE043;
constexpr int kIconSize = 48; // extra large

} // namespace

// Without an image the field is highlighted in each state, so it shows a border and the icon. With
// an enabled image, hovering gives a border of 1, the icon and a shade of 0.3; pressing it then
// gives a border of 2 and a shade of 0.5. A disabled image is not darkened, and without an image
// there is nothing to darken.
EditImageButtonLook editImageButtonLook(bool hasImage, bool enabled, bool hovered, bool focused, bool pressed)
{
    EditImageButtonLook look;
    look.highlighted = !hasImage || hovered || focused;
    if (look.highlighted) {
        look.borderWidth = (focused || pressed) ? 2 : 1;
        look.showsIcon = true;
    }
    if (hasImage && enabled) {
        look.darken = pressed ? 0.5 : ((hovered || focused) ? 0.3 : 0.0);
    }
    return look;
}

EditImageButton::EditImageButton(EditImageButtonShape shape, std::optional<QByteArray> image, bool isFileDragged,
                                 std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent)
    , m_shape(shape)
    , m_dragged(isFileDragged)
{
    setObjectName(QStringLiteral("EditImageButton"));
    setAccessibleName(QStringLiteral("EditImageButton"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (image) {
        // The picture the backend keeps: what an upload may be, and nothing else is decoded.
        m_image = decodeBoundedPicture(*image, {kMaxImageBytes, 8192, kMaxImagePixels});
    }
    // An empty callback means that the image is only shown: the button is disabled and no click is
    // connected.
    setEnabled(static_cast<bool>(onPressed));
    if (onPressed) {
        connect(this, &QAbstractButton::clicked, this, [onPressed] { onPressed(); });
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    FocusFrames::watch(this, [this] {
        // The watcher's callback repaints this button only while it holds the focus.
        if (hasFocus()) {
            update();
        }
    });
}

void EditImageButton::setFileDragged(bool dragged)
{
    if (m_dragged != dragged) {
        m_dragged = dragged;
        update();
    }
}

EditImageButtonLook EditImageButton::look() const
{
    // A dragged file counts as focus, so it gives the 2 pixel border and, over an enabled image,
    // the 0.3 shade.
    return editImageButtonLook(hasImage(), isEnabled(), m_hovered, FocusFrames::shownOn(this) || m_dragged, isDown());
}

QSize EditImageButton::sizeHint() const
{
    return m_shape == EditImageButtonShape::circle ? QSize(256, 256) : QSize(384, 128);
}

int EditImageButton::heightForWidth(int width) const
{
    // Keeps the 3:1 shape for layouts that ask: a width of 384 gives a height of 128.
    return m_shape == EditImageButtonShape::circle ? width : width / 3;
}

void EditImageButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void EditImageButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void EditImageButton::paintEvent(QPaintEvent*)
{
    const MovraColor& colors = movraOf(this).color;
    const EditImageButtonLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QRectF box = rect();
    if (m_shape == EditImageButtonShape::circle) {
        const double side = std::min(box.width(), box.height());
        box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    } else {
        // The largest 3:1 box that fits: a widget of 400 x 100 gives 300 x 100, one of 300 x 200
        // gives 300 x 100, both centred.
        const double height = std::min(box.height(), box.width() / 3.0);
        box = QRectF(box.x(), box.center().y() - height / 2, height * 3.0, height);
        box.moveCenter(rect().center());
    }
    // The widest border is 2 pixels and is drawn half outside its path, so one pixel of inset
    // keeps it from being cut off at the widget's edge.
    const QRectF inner = box.adjusted(1, 1, -1, -1);
    QPainterPath shape;
    if (m_shape == EditImageButtonShape::circle) {
        shape.addEllipse(inner);
    } else {
        shape.addRoundedRect(inner, 4, 4);
    }

    painter.fillPath(shape, QColor::fromRgba(colors.surfaceVariant));
    if (hasImage()) {
        // The clip keeps the image inside the circle or the rounded corners; restoring the painter
        // lifts it again before the border is drawn, half of which lies outside the shape.
        painter.save();
        painter.setClipPath(shape);
        const QSizeF scaled = QSizeF(m_image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), scaled);
        target.moveCenter(inner.center());
        painter.drawImage(target, m_image);
        if (current.darken > 0) {
            QColor shade(Qt::black);
            shade.setAlphaF(float(current.darken));
            painter.fillPath(shape, shade);
        }
        painter.restore();
    }
    if (current.borderWidth > 0) {
        painter.setPen(
            QPen(QColor::fromRgba(current.borderWidth > 1 ? colors.focus : colors.border), current.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
    if (current.showsIcon) {
        // White stands out on the darkened image; without an image the icon lies on the plain
        // surface and takes the text colour.
        const QColor iconColor = hasImage() ? QColor(Qt::white) : QColor::fromRgba(colors.textPrimary);
        QRectF iconRect(0, 0, kIconSize, kIconSize);
        iconRect.moveCenter(inner.center());
        IconFont::paint(painter, iconRect, hasImage() ? kChangeGlyph : kAddGlyph, iconColor);
    }
}

ButtonCard::ButtonCard(const QString& title, const std::optional<QString>& description, QWidget* child, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto* titleText = new MovraText(title, TextLevel::bodyLarge, this);
    titleText->setObjectName(QStringLiteral("buttonCardTitle"));
    layout->addWidget(titleText);
    if (description && !description->isEmpty()) {
        auto* descriptionText = new MovraText(*description, TextLevel::bodyMedium, this);
        descriptionText->setObjectName(QStringLiteral("buttonCardDescription"));
        layout->addWidget(descriptionText);
    }
    // The stretch takes the spare height, so the child sits at the card's bottom edge whatever the
    // length of the texts.
    layout->addStretch(1);
    if (child) {
        // Adding the child to the layout also makes the card its parent, so the card owns it from
        // here on.
        layout->addWidget(child, 0, Qt::AlignHCenter);
    }
}

void ButtonCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(movraOf(this).color.cardBorder), 1));
    painter.setBrush(QColor::fromRgba(movraOf(this).color.surface));
    // Half a pixel of inset puts the 1 pixel line on whole pixels, which keeps the straight edges
    // sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

EditImageCard::EditImageCard(const QString& title, const std::optional<QString>& description,
                             EditImageButtonShape shape, std::optional<QByteArray> image,
                             std::function<void()> onPressed, QWidget* parent)
    : ButtonCard(title, description, new EditImageButton(shape, std::move(image), false, std::move(onPressed)), parent)
{
    // The base class took the button as a plain QWidget and by now has it as a child, so it can be
    // found by its type.
    m_button = findChild<EditImageButton*>();
    if (m_button) {
        m_button->setMinimumSize(shape == EditImageButtonShape::circle ? QSize(128, 128) : QSize(384, 128));
    }
}

} // namespace movra
