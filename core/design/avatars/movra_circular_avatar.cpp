/*
 * Draws round badges and overlapping pairs of them. Each paint combines the avatar's options, its
 * button's interaction states and the theme colours into one AvatarCircleLook, which
 * paintAvatarCircle turns into pixels for plain, clickable and paired avatars alike. An avatar
 * with a press callback contains a button, and a circle widget inside that does the painting; any
 * other avatar paints itself. Pictures come from the shared NetworkImageCache, which must be
 * installed before an avatar is constructed, because the constructor asks for the picture once. A
 * pair paints its hidden first element through a clip and shows the second as an ordinary child.
 */
#include "core/design/avatars/movra_circular_avatar.h"

#include "core/design/avatars/network_image_cache.h"
#include "core/design/buttons/movra_button.h"
#include "core/design/form_field/movra_form_field.h"
#include "core/design/icons/movra_icon.h"
#include "core/design/text/movra_text.h"
#include "core/design/theme/toolkit_theme.h"

#include <QLayout>

#include <algorithm>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>
#include <QPainterPath>
#include <QTextBoundaryFinder>

namespace movra {

int avatarDiameter(AvatarSize size)
{
    switch (size) {
    case AvatarSize::large: return 64;
    case AvatarSize::medium: return 32;
    case AvatarSize::small: return 24;
    }
    // Reached only by a value outside the enum, which then counts as medium.
    return 32;
}

AvatarStyleColors avatarStyleColors(AvatarStyle style, const MovraColor& c)
{
    switch (style) {
    case AvatarStyle::standard: return {c.neutral, c.neutralHovered, c.neutralPressed};
    case AvatarStyle::primary: return {c.brand, c.brandHovered, c.brandPressed};
    case AvatarStyle::warning: return {c.caution, c.cautionHovered, c.cautionPressed};
    case AvatarStyle::error: return {c.critical, c.criticalHovered, c.criticalPressed};
    case AvatarStyle::info: return {c.info, c.infoHovered, c.infoPressed};
    case AvatarStyle::success: return {c.success, c.successHovered, c.successPressed};
    // These two have the same fill in all three states, so hover and press show through the darken
    // value of the look instead.
    case AvatarStyle::transparent:
    case AvatarStyle::image: return {c.transparent, c.transparent, c.transparent};
    case AvatarStyle::tertiary: return {c.surfaceVariant, c.surfaceVariant, c.surfaceVariant};
    }
    return {c.neutral, c.neutralHovered, c.neutralPressed};
}

// Works from its arguments alone. Press wins over hover for the fill, and focus wins over the
// border for the ring: a focused clickable avatar with a border gets a ring 2 wide in the focus
// colour, and the border colour returns when the focus leaves.
AvatarCircleLook resolveAvatarLook(const AvatarLookParams& p, const InteractionStates& s, const MovraColor& colors)
{
    const AvatarStyleColors style = avatarStyleColors(p.style, colors);
    AvatarCircleLook look;
    // Stays empty only for an avatar that is neither clickable nor bordered; the ring colour then
    // falls back to the fill.
    std::optional<QRgb> ring;
    if (p.clickable) {
        look.ringWidth = s.focused ? 2 : (p.hasBorder ? 1 : 0);
        look.solidRing = p.hasBorder || s.focused;
        // A share of full black: 0.5 on a press becomes an alpha of 128 when painted.
        look.darken = s.pressed ? 0.5 : (s.hovered ? 0.3 : 0);
        look.fill = s.pressed ? style.pressed : (s.hovered ? style.hovered : style.fill);
        ring = s.focused ? colors.focus : (p.hasBorder ? colors.border : look.fill);
    } else {
        look.fill = style.fill;
        look.solidRing = p.hasBorder;
        // The width alone draws nothing, because paintAvatarCircle also asks for solidRing.
        look.ringWidth = 1;
        if (p.hasBorder) {
            ring = colors.border;
        }
    }
    look.ringColor = ring.value_or(look.fill);
    // A transparent avatar whose ring is its own (transparent) fill shows no dashes.
    look.dottedRing = p.hasDottedBorder && !(p.style == AvatarStyle::transparent && ring && *ring == look.fill);
    const double r = avatarDiameter(p.size) / 2.0;
    // Dashes need room at the edge, so the disc gives up 2 pixels all round: a medium avatar has r
    // = 16 and its disc shrinks from 32 to 28.
    look.circleDiameter = look.dottedRing ? 2 * (r - 2) : 2 * r;
    return look;
}

// Cuts at grapheme boundaries, so a letter with a combining mark or an emoji of several code units
// stays whole. An empty name adds nothing. Upper-casing may lengthen the result, as a leading "ß"
// becomes "SS".
QString avatarInitials(const QString& firstName, const QString& secondName)
{
    auto first = [](const QString& name) {
        if (name.isEmpty()) {
            return QString();
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
        const qsizetype end = finder.toNextBoundary();
        return name.left(end > 0 ? end : 1);
    };
    return (first(firstName) + first(secondName)).toUpper();
}

namespace {

// A filled disc on whole pixels, filled once per colour, size and pixel ratio: filling an
// antialiased circle costs far more than copying its pixels, and a list shows one in every row.
bool paintCachedDisc(QPainter& painter, const QRectF& circle, QRgb fill, int darken)
{
    const QTransform& transform = painter.worldTransform();
    const QPointF at = transform.map(circle.topLeft());
    // Both sides are shifted by 1 because qFuzzyCompare is relative and cannot compare with 0, the
    // usual corner of a disc that fills its widget.
    const auto whole = [](qreal v) { return qFuzzyCompare(v + 1, qRound(v) + 1.0); };
    // Stored pixels can only be copied unscaled, unrotated and to a whole position. In other cases
    // nothing has been painted yet, and false tells the caller to fill the path itself. The limit
    // of 256 keeps large discs out of the shared pixmap cache.
    if (transform.type() > QTransform::TxTranslate || !whole(at.x()) || !whole(at.y()) || !whole(circle.width()) ||
        circle.width() != circle.height() || circle.width() <= 0 || circle.width() > 256 || !painter.device()) {
        return false;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    const int side = qRound(circle.width());
    // The pixmap cache serves the whole application, so everything that changes the pixels has to
    // be in the key. The darkening belongs there because it is painted into the stored disc.
    const QString key =
        QStringLiteral("movra-avatar-disc-%1-%2-%3-%4").arg(side).arg(fill, 0, 16).arg(darken).arg(ratio);
    QPixmap disc;
    if (!QPixmapCache::find(key, &disc)) {
        // Allocated in device pixels, 64 by 64 for a side of 32 at a ratio of 2. Setting the ratio
        // lets the painter below go on in logical units.
        disc = QPixmap(QSize(side, side) * ratio);
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter discPainter(&disc);
        discPainter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addEllipse(QRectF(0, 0, side, side));
        discPainter.fillPath(path, QColor::fromRgba(fill));
        if (darken > 0) {
            discPainter.fillPath(path, QColor(0, 0, 0, darken));
        }
        // Painting ends before the pixmap is handed on, since copying a pixmap with an active
        // painter makes Qt duplicate its pixels.
        discPainter.end();
        // The cache may refuse the disc; the local pixmap is drawn either way.
        QPixmapCache::insert(key, disc);
    }
    painter.drawPixmap(circle.topLeft(), disc);
    return true;
}

} // namespace

// Paints from the bottom up: picture or fill, darkening, solid ring, dashes. A loaded picture
// takes the place of the fill in every style. The disc is centred in the rectangle while the
// dashes follow the rectangle itself: with dashes, a medium avatar's disc runs from 2 to 30 and
// the dashes lie around it.
void paintAvatarCircle(QPainter& painter, const QRectF& rect, const AvatarCircleLook& look, AvatarStyle style,
                       const QImage& image)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect.center();
    const double d = look.circleDiameter;
    const QRectF circle(centre.x() - d / 2, centre.y() - d / 2, d, d);
    QPainterPath path;
    path.addEllipse(circle);
    if (!image.isNull()) {
        painter.save();
        painter.setClipPath(path);
        // Scaled to cover the circle.
        const QSizeF scaled = QSizeF(image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        // The overhang is split evenly: a 200 by 100 picture in a circle of 32 becomes 64 by 32,
        // starts 16 pixels left of the circle and loses 16 on either side to the clip.
        const QRectF target(centre.x() - scaled.width() / 2, centre.y() - scaled.height() / 2, scaled.width(),
                            scaled.height());
        painter.drawImage(target, image);
        if (look.darken > 0) {
            painter.fillPath(path, QColor(0, 0, 0, qRound(look.darken * 255)));
        }
        // Drops the clip before the rings are drawn, because the dashes lie mostly outside the
        // smaller disc and would be cut away.
        painter.restore();
    } else if (style == AvatarStyle::transparent) {
        if (look.darken > 0) {
            painter.fillPath(path, QColor(0, 0, 0, qRound(look.darken * 255)));
        }
    } else {
        // Only an image avatar still without its picture is darkened here; the other styles that
        // reach this branch take their hover and press colours from the fill.
        const int darken = style == AvatarStyle::image && look.darken > 0 ? qRound(look.darken * 255) : 0;
        if (!paintCachedDisc(painter, circle, look.fill, darken)) {
            painter.fillPath(path, QColor::fromRgba(look.fill));
            if (darken > 0) {
                painter.fillPath(path, QColor(0, 0, 0, darken));
            }
        }
    }
    if (look.solidRing && look.ringWidth > 0) {
        const double w = look.ringWidth;
        painter.setPen(QPen(QColor::fromRgba(look.ringColor), w));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the ellipse moves in by half the width to keep the ring
        // inside the disc: a ring of 2 on a disc of 32 follows a diameter of 30.
        painter.drawEllipse(circle.adjusted(w / 2, w / 2, -w / 2, -w / 2));
    }
    if (look.dottedRing) {
        QPen pen(QColor::fromRgba(look.ringColor), 3);
        // The default square cap would add half the pen width at both ends of a dash, 3 pixels in
        // all, and nearly close the gaps of 4.2.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern({3.0 / 3.0, 4.2 / 3.0}); // in units of the stroke width
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Drawn 1 pixel inside the outer edge.
        painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

namespace {

// The circle with the centred content; the clickable avatar wraps it in its button.
class AvatarCircle : public QWidget
{
public:
    AvatarCircle(MovraCircularAvatar* avatar, QWidget* parent) : QWidget(parent), m_avatar(avatar)
    {
        // The circle covers the whole button, so without this it would take the hover and press
        // events the button needs.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setContent(QWidget* content)
    {
        m_content = content;
        if (m_content) {
            m_content->setParent(this);
            // Giving a widget a new parent hides it, so it has to be shown again.
            m_content->show();
        }
    }
    void place()
    {
        if (m_content) {
            // A widget without a size hint reports -1 by -1, which the last step raises to zero. A
            // hint of 20 by 12 in a circle of 32 lands at (6, 10).
            const QSize hint = m_content->sizeHint().boundedTo(size()).expandedTo(QSize(0, 0));
            m_content->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Reads the look and the picture afresh at each paint, so nothing here has to be kept in
        // step; a change needs only an update().
        paintAvatarCircle(p, QRectF(rect()), m_avatar->look(), m_avatar->options().style, m_avatar->loadedImage());
    }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    MovraCircularAvatar* m_avatar;
    // Becomes null when the content is deleted elsewhere, which place() checks for.
    QPointer<QWidget> m_content;
};

} // namespace

// Builds one of two widget trees, settled here for good by whether there is a callback: avatar,
// button, circle and content, or just avatar and content. From then on a null m_button marks the
// plain kind, and painting, placing, states() and the setters go by it.
MovraCircularAvatar::MovraCircularAvatar(QWidget* content, Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_content(content)
{
    const int d = avatarDiameter(m_options.size);
    setFixedSize(d, d);
    if (m_options.onPressed) {
        auto* circle = new AvatarCircle(this, nullptr);
        circle->setContent(content);
        circle->setFixedSize(d, d);
        m_button = new MovraButton(ButtonType::avatar, MovraButtonOptions().withOnPressed(m_options.onPressed), this);
        if (m_options.tooltip) {
            m_button->setToolTip(*m_options.tooltip);
        }
        m_button->setChild(circle);
        if (m_button->layout()) {
            // The circle has the full diameter of the button, so margins would leave it too little
            // room.
            m_button->layout()->setContentsMargins(0, 0, 0, 0);
        }
        m_button->setFixedSize(d, d);
        m_button->setAccessibleName(m_options.tooltip.value_or(QString()));
        // The circle learns of a new state only while painting, so each change has to trigger a
        // repaint.
        connect(m_button, &MovraButton::statesChanged, circle, qOverload<>(&QWidget::update));
        connect(m_button, &MovraButton::statesChanged, this, qOverload<>(&QWidget::update));
    } else if (m_content) {
        // Nothing to press: the avatar paints its circle itself and holds the content directly,
        // one widget less for every avatar of a long list.
        m_content->setParent(this);
        m_content->show();
    }
    // Comes last because a cached picture is delivered during this call, and the callback repaints
    // child widgets that must exist by then.
    requestImage();
}

MovraCircularAvatar* MovraCircularAvatar::icon(IconGlyph glyph, Options options, QWidget* parent)
{
    // The transparent style has no fill for a white glyph to stand out against, so it uses the
    // text colour.
    const IconColor color = options.style == AvatarStyle::transparent ? IconColor::textPrimary : IconColor::textWhite;
    const IconSize size = options.size == AvatarSize::large ? IconSize::xl : IconSize::m;
    return new MovraCircularAvatar(new MovraIcon(glyph, color, size), std::move(options), parent);
}

MovraCircularAvatar* MovraCircularAvatar::initials(const QString& firstName, const QString& secondName, AvatarSize size,
                                                   AvatarStyle style, QWidget* parent)
{
    const QString letters = avatarInitials(firstName, secondName);
    if (letters.isEmpty()) {
        // Someone without a name yet still gets a person's badge, never a bare disc.
        Options o;
        o.size = size;
        o.style = style;
        return icon(glyphs::person, std::move(o), parent);
    }
    return text(letters, size, style, parent);
}

MovraCircularAvatar* MovraCircularAvatar::initialsOf(const QString& fullName, AvatarSize size, AvatarStyle style,
                                                     QWidget* parent)
{
    // A run of separators counts as one break, so "Schmidt, Anna" gives two words. The pattern is
    // static and is built only once.
    static const QRegularExpression separators(QStringLiteral("[\\s,/]+"));
    QStringList words = fullName.split(separators, Qt::SkipEmptyParts);
    // A title before the name ("Dr.", "Prof.") is no initial: Dr. Ben Krüger is BK.
    while (words.size() > 1 && words.constFirst().endsWith(QLatin1Char('.'))) {
        // The last word is never dropped, so "Dr." alone still gives D.
        words.removeFirst();
    }
    // Middle names are passed over: "Anna Maria Schmidt" gives AS, and "Anna" gives A. A blank
    // name has no words, so both arguments are empty and initials() falls back to the person icon.
    return initials(words.value(0), words.size() > 1 ? words.constLast() : QString(), size, style, parent);
}

MovraCircularAvatar* MovraCircularAvatar::text(const QString& text, AvatarSize size, AvatarStyle style, QWidget* parent)
{
    const TextLevel level = size == AvatarSize::large ? TextLevel::headlineLarge : TextLevel::headlineSmall;
    // On the pale tertiary fill the secondary text colour is too faint in the dark theme (4.2:1):
    // the primary one reads in both.
    const TextColor color = style == AvatarStyle::tertiary ? TextColor::primary : TextColor::white;
    auto def = MovraTextDef::dynamic(text, color, level);
    def.softWrap = false;
    def.maxLines = 1;
    Options o;
    o.size = size;
    o.style = style;
    // Two empty names leave an empty circle of the style.
    return new MovraCircularAvatar(text.isEmpty() ? nullptr : new MovraText(def), o, parent);
}

// The image style has a transparent fill, so no coloured disc shows while the picture loads or
// after it fails.
MovraCircularAvatar* MovraCircularAvatar::image(const QString& imageUrl, QWidget* parent)
{
    Options o;
    o.style = AvatarStyle::image;
    o.imageUrl = imageUrl;
    return new MovraCircularAvatar(nullptr, o, parent);
}

MovraCircularAvatar* MovraCircularAvatar::empty(QWidget* parent)
{
    return new MovraCircularAvatar(nullptr, Options{}, parent);
}

bool MovraCircularAvatar::setText(const QString& text)
{
    if (m_button || m_options.imageUrl) {
        return false;
    }
    auto* label = qobject_cast<MovraText*>(m_content.data());
    if (!label) {
        // Without content there is no label to change. An empty text already matches an empty
        // circle and counts as done, while any other text would need a new label.
        return !m_content && text.isEmpty();
    }
    // text() builds no label for an empty text, so emptying an existing one would not match a new
    // avatar.
    if (text.isEmpty()) {
        return false;
    }
    label->setText(text);
    // The avatar's size is fixed and a new text brings no resize event, so the label has to be
    // centred again here.
    placeContent();
    return true;
}

bool MovraCircularAvatar::setIcon(IconGlyph glyph)
{
    auto* icon = qobject_cast<MovraIcon*>(m_content.data());
    if (m_button || !icon) {
        return false;
    }
    icon->setIconData(glyph);
    return true;
}

InteractionStates MovraCircularAvatar::states() const
{
    return m_button ? m_button->states() : InteractionStates{};
}

// Computed on every call from the options, the button's states and the current theme. Nothing is
// stored, so a theme change needs only a repaint.
AvatarCircleLook MovraCircularAvatar::look() const
{
    AvatarLookParams p;
    p.style = m_options.style;
    p.size = m_options.size;
    p.hasBorder = m_options.hasBorder;
    p.hasDottedBorder = m_options.hasDottedBorder;
    p.clickable = m_button != nullptr;
    const MovraColor& colors = movraOf(this).color;
    AvatarCircleLook look = resolveAvatarLook(p, states(), colors);
    if (look.fill == colors.disabled && liesInDisabledField()) {
        // The fill of a disabled field is the neutral avatar's own colour in the dark theme: the
        // circle would vanish. It takes the surface colour instead, a shade off the field's.
        if (look.ringColor == look.fill) {
            // A ring in the fill's colour moves along with it, or it would remain as an outline in
            // the old colour. A border or focus ring of another colour stays.
            look.ringColor = colors.surface;
        }
        look.fill = colors.surface;
    }
    return look;
}

bool MovraCircularAvatar::liesInDisabledField() const
{
    // The nearest form field up the parent chain decides alone; one further out is not asked. The
    // walk is repeated for each look, so moving the avatar to another parent needs no extra step.
    for (const QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (const auto* field = qobject_cast<const MovraFormField*>(w)) {
            return !field->isFieldEnabled() && field->hasLabel();
        }
    }
    return false;
}

QSize MovraCircularAvatar::sizeHint() const
{
    const int d = avatarDiameter(m_options.size);
    return {d, d};
}

void MovraCircularAvatar::resizeEvent(QResizeEvent*)
{
    placeContent();
}

void MovraCircularAvatar::placeContent()
{
    if (m_button) {
        // The circle inside the button centres the content itself in its place().
        m_button->setGeometry(rect());
    } else if (m_content) {
        const QSize hint = m_content->sizeHint().boundedTo(size()).expandedTo(QSize(0, 0));
        m_content->setGeometry(QRect(QPoint((width() - hint.width()) / 2, (height() - hint.height()) / 2), hint));
    }
}

void MovraCircularAvatar::paintEvent(QPaintEvent*)
{
    // The circle inside the button paints the same look; painting it here too would lay the
    // half-transparent edge pixels down twice.
    if (m_button) {
        return;
    }
    QPainter p(this);
    paintAvatarCircle(p, QRectF(rect()), look(), m_options.style, m_image);
}

void MovraCircularAvatar::requestImage()
{
    if (!m_options.imageUrl || m_options.imageUrl->isEmpty()) {
        return;
    }
    NetworkImageCache* cache = NetworkImageCache::shared();
    if (!cache) {
        return;
    }
    // Passing the avatar as receiver makes the cache drop the callback once the avatar is gone.
    // The callback may run before load returns, for a cached or refused address, or later from the
    // event loop.
    cache->load(*m_options.imageUrl, this, [this](const QImage& image) {
        m_image = image;
        // In a clickable avatar a descendant paints the picture, so updating the avatar alone is
        // not enough. A null image after a failure leaves the fill showing.
        const auto circles = findChildren<QWidget*>();
        for (QWidget* w : circles) {
            w->update();
        }
        update();
    });
}

// Both elements are dereferenced at once, so neither may be null. They become children held by
// plain pointers that layout and painting use, so they must not be deleted while the pair lives.
MovraDoubleAvatar::MovraDoubleAvatar(QWidget* first, QWidget* second, MovraDoubleAvatarType type, QWidget* parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
    , m_type(type)
{
    // The first element is painted through the clip in paintEvent, so it stays hidden itself.
    m_first->setParent(this);
    m_first->setAttribute(Qt::WA_DontShowOnScreen);
    m_first->hide();
    m_second->setParent(this);
    m_second->show();
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QSize MovraDoubleAvatar::sizeHint() const
{
    const int x = offsetFor(m_type);
    const QSize a = m_first->sizeHint();
    const QSize b = m_second->sizeHint();
    // Two medium avatars of the standard type need 22 + 32 = 54 by 32 + 4 = 36. The extra 4 hold
    // the gap of 2 above and below the second circle.
    return {qMax(a.width(), x + b.width()), qMax(a.height(), b.height()) + 4};
}

void MovraDoubleAvatar::resizeEvent(QResizeEvent*)
{
    const int x = offsetFor(m_type);
    const QSize a = m_first->sizeHint();
    const QSize b = m_second->sizeHint();
    m_first->setGeometry(0, (height() - a.height()) / 2, a.width(), a.height());
    m_second->setGeometry(x, (height() - b.height()) / 2, b.width(), b.height());
}

QRectF MovraDoubleAvatar::firstTextRect() const
{
    auto* avatar = qobject_cast<MovraCircularAvatar*>(m_first);
    QWidget* content = avatar != nullptr ? avatar->content() : nullptr;
    // An empty result tells paintEvent to render the first element as it is. The process type
    // shifts by only 8 pixels, too little to show letters.
    if (m_type != MovraDoubleAvatarType::standard || qobject_cast<MovraText*>(content) == nullptr ||
        content->width() <= 0 || content->height() <= 0) {
        return {};
    }
    const QSizeF circle = m_first->sizeHint();
    // What the second element and its gap leave of the first circle, with 2 pixels of air.
    const double visible = offsetFor(m_type) - 2;
    // With a standard offset of 22, visible is 20 and room is 16. A label of 20 by 10 is scaled by
    // 0.8 to 16 by 8 and, in a circle of 32, placed at (2, 12). Labels that fit keep their size.
    const double room = std::max(1.0, visible - 2 * 2);
    const double scale = std::min(1.0, room / content->width());
    const QSizeF size = QSizeF(content->size()) * scale;
    return QRectF(QPointF(visible / 2 - size.width() / 2, circle.height() / 2 - size.height() / 2), size);
}

void MovraDoubleAvatar::paintEvent(QPaintEvent*)
{
    const int x = offsetFor(m_type);
    const QSize a = m_first->sizeHint();
    // For two medium avatars of the standard type w is 54 and h is 36. The hole is centred at x =
    // 54 - 16 = 38, the middle of the second circle, and its radius of 18 exceeds that circle's 16
    // by the gap of 2.
    const double w = a.width() + x;
    const double h = a.height() + 4;
    const double top = (height() - h) / 2;
    const double arcRadius = h / 2; // the arc of radius (h - 4) / 2 over a chord of h widens to h / 2
    QPainterPath clip;
    clip.addRect(QRectF(0, top, w - (h - 4) / 2, h));
    QPainterPath hole;
    hole.addEllipse(QPointF(w - (h - 4) / 2, top + h / 2), arcRadius, arcRadius);
    clip = clip.subtracted(hole);
    QPixmap pixmap(a * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    const QRectF text = firstTextRect();
    if (!text.isEmpty()) {
        // Initials under an overlapping avatar: the circle as it is, the letters in the part of it
        // that stays in sight, so that both letters read whole instead of one half hidden.
        auto* avatar = static_cast<MovraCircularAvatar*>(m_first);
        QPainter circle(&pixmap);
        circle.setRenderHint(QPainter::Antialiasing);
        paintAvatarCircle(circle, QRectF(QPointF(0, 0), QSizeF(a)), avatar->look(), avatar->options().style,
                          avatar->loadedImage());
        QWidget* content = avatar->content();
        const double scale = text.width() / content->width();
        circle.translate(text.topLeft());
        // Scaling follows the translation, so the offset stays in the first avatar's own pixels
        // and does not shrink with the letters.
        circle.scale(scale, scale);
        content->render(&circle, QPoint(), QRegion(), QWidget::DrawChildren);
    } else {
        // DrawChildren without the window background keeps the corners around the circle
        // transparent.
        m_first->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip);
    p.drawPixmap(QPointF(0, (height() - a.height()) / 2.0), pixmap);
}

} // namespace movra
