/*
 * Maps an edition and a brightness to asset paths, and paints those assets in widgets. The path
 * functions are plain lookups that return relative names; coreAssetResource turns such a name into
 * the path Qt opens. SvgAssetWidget fixes its size in the constructor, and LoginLogo and AppLogo
 * only choose the path handed to it, so path and size are settled once per widget. Both paint
 * methods go through the application-wide QPixmapCache and draw or decode only on a miss.
 */
#include "core/design/brand/brand_assets.h"

#include "core/design/theme/design_resources.h"
#include "core/design/theme/toolkit_theme.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace movra {

QString loginLogoAssetPath(AppName edition, Brightness brightness)
{
    QString base;
    switch (edition) {
    case AppName::movra: base = QStringLiteral("movra"); break;
    case AppName::tavrin: base = QStringLiteral("tavrin"); break;
    case AppName::quarro: base = QStringLiteral("quarro"); break;
    // vakri shares the sign-in logo of tulm: vakri with the dark brightness gives
    // assets/images/login_logo_tulm_dark.svg.
    case AppName::tulm:
    case AppName::vakri: base = QStringLiteral("tulm"); break;
    }
    // The light file carries no suffix, so quarro gives login_logo_quarro.svg in light and
    // login_logo_quarro_dark.svg otherwise.
    const QString suffix = brightness == Brightness::light ? QString() : QStringLiteral("_dark");
    return QStringLiteral("assets/images/login_logo_%1%2.svg").arg(base, suffix);
}

QString appLogoAssetPath(AppName edition)
{
    // Two files serve five editions: movra, tulm and vakri take the quarro logo as well.
    return edition == AppName::tavrin ? QStringLiteral("assets/images/tavrin_logo.svg")
                                      : QStringLiteral("assets/images/quarro_logo.svg");
}

QString backgroundAssetPath(AppName edition)
{
    switch (edition) {
    case AppName::tavrin: return QStringLiteral("assets/images/background_tavrin.png");
    case AppName::quarro: return QStringLiteral("assets/images/background_quarro.png");
    case AppName::vakri: return QStringLiteral("assets/images/background_vakri.png");
    // These two leave the switch for the tulm image below; a value outside the enum would end
    // there too.
    case AppName::movra:
    case AppName::tulm: break;
    }
    return QStringLiteral("assets/images/background_tulm.png");
}

QString progressAnimationAssetPath()
{
    return QStringLiteral("assets/animations/movra_loading.json");
}

QString progressAnimationName(const std::optional<QString>& name, AppName edition, Brightness brightness)
{
    // Only the presence of a name counts, so an empty string that was passed in is returned as it
    // is.
    if (name) {
        return *name;
    }
    return appNameMember(edition) +
           (brightness == Brightness::light ? QStringLiteral("Light") : QStringLiteral("Dark"));
}

SvgAssetWidget::SvgAssetWidget(const QString& assetPath, std::optional<int> width, std::optional<int> height,
                               QWidget* parent)
    : QWidget(parent)
    , m_assetPath(assetPath)
{
    // This renderer only supplies the natural size; painting makes its own. A file that cannot be
    // loaded counts as 0x0, which the checks below use to avoid dividing by zero.
    QSvgRenderer renderer(coreAssetResource(m_assetPath));
    const QSize natural = renderer.isValid() ? renderer.defaultSize() : QSize(0, 0);
    if (width && height) {
        m_size = QSize(*width, *height);
    } else if (width && natural.width() > 0) {
        // Multiplying before dividing keeps the integer arithmetic exact enough: a 200x50 picture
        // at width 100 gets 100 * 50 / 200 = 25, while 50 / 200 first would give 0.
        m_size = QSize(*width, *width * natural.height() / natural.width());
    } else if (height && natural.height() > 0) {
        m_size = QSize(*height * natural.width() / natural.height(), *height);
    } else {
        m_size = natural;
    }
    setFixedSize(m_size);
}

QSize SvgAssetWidget::sizeHint() const
{
    return m_size;
}

void SvgAssetWidget::paintEvent(QPaintEvent*)
{
    // The logos are read, laid out (their lettering too) and drawn once per size: the loading
    // page, the window bar and the sign-in page paint the same few again and again.
    const qreal ratio = devicePixelRatioF();
    // The picture is rendered in device pixels to stay sharp: 120x40 at a ratio of 1.5 becomes
    // 180x60.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (pixels.isEmpty()) {
        return;
    }
    // The pixel size is part of the key, so a new size or screen ratio gets a fresh rendering
    // instead of a stretched one. The prefix keeps these entries apart from the backgrounds, which
    // use the bare path.
    const QString key = QStringLiteral("movra-svg:%1:%2x%3").arg(m_assetPath).arg(pixels.width()).arg(pixels.height());
    QPixmap drawn;
    if (!QPixmapCache::find(key, &drawn)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory, so it must be cleared before anything is
        // blended onto it.
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is moved from; an image must not
            // be handed on while it is being painted.
            QPainter onImage(&image);
            onImage.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer renderer(coreAssetResource(m_assetPath));
            renderer.setAspectRatioMode(Qt::KeepAspectRatio);
            renderer.render(&onImage, QRectF(QPointF(0, 0), QSizeF(pixels)));
        }
        drawn = QPixmap::fromImage(std::move(image));
        // With the ratio set, the pixmap is drawn at its logical size: 180x60 pixels at 1.5 cover
        // 120x40 again.
        drawn.setDevicePixelRatio(ratio);
        QPixmapCache::insert(key, drawn);
    }
    QPainter painter(this);
    painter.drawPixmap(QPointF(0, 0), drawn);
}

QString LoginLogo::assetPathFor(const QWidget* context)
{
    // The theme comes from the context because this runs while the base class is still being
    // constructed, when the widget itself cannot be asked yet. That is also why the method is
    // static.
    const MovraThemeData& d = movraOf(context);
    return loginLogoAssetPath(d.information.appName, d.platformBrightness);
}

LoginLogo::LoginLogo(QWidget* context, std::optional<int> width, std::optional<int> height, QWidget* parent)
    : SvgAssetWidget(assetPathFor(context), width, height, parent)
{
}

QString AppLogo::assetPathFor(const QWidget* context)
{
    return appLogoAssetPath(movraOf(context).information.appName);
}

AppLogo::AppLogo(QWidget* context, std::optional<int> width, std::optional<int> height, QWidget* parent)
    : SvgAssetWidget(assetPathFor(context), width, height, parent)
{
}

BackgroundAssetImage::BackgroundAssetImage(AppName edition, QWidget* parent) : QWidget(parent), m_edition(edition) {}

QString BackgroundAssetImage::assetPath() const
{
    return backgroundAssetPath(m_edition);
}

void BackgroundAssetImage::paintEvent(QPaintEvent*)
{
    QPixmap pm;
    const QString path = coreAssetResource(assetPath());
    // The image is cached at its full size under its path, so resizing the widget only rescales it
    // and never decodes it again while the entry lives.
    if (!QPixmapCache::find(path, &pm)) {
        // Read as the format its suffix names, by Qt's own reader: guessing the format would load
        // every image plug-in first.
        QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        pm = QPixmap::fromImage(reader.read());
        QPixmapCache::insert(path, pm);
    }
    // A failed read ends here, and the widget paints nothing.
    if (pm.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Cover: scale to fill, crop the overflow centred.
    const QSizeF target = QSizeF(pm.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // A 400x200 image in a 300x300 widget grows to 600x300, so x starts at (300 - 600) / 2 = -150
    // and 150 units are cut off on either side.
    const QRectF dst((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(), target.height());
    painter.drawPixmap(dst, pm, QRectF(pm.rect()));
}

} // namespace movra
