#include "core/design/theme/design_resources.h"

#include "core/design/theme/text_style.h"

#include <QFontDatabase>
#include <QStringList>

static void initDesignResources()
{
    Q_INIT_RESOURCE(design_assets);
}

namespace movra {

namespace {
struct Families
{
    QString openSans;
    QString icons;
};

QString addFont(const QString& path, const QString& fallback)
{
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? fallback : families.first();
}

const Families& families()
{
    static const Families f = [] {
        initDesignResources();
        Families r;
        r.openSans = addFont(QStringLiteral(":/core/fonts/OpenSans-Regular.ttf"), QStringLiteral("Open Sans"));
        addFont(QStringLiteral(":/core/fonts/OpenSans-Semibold.ttf"), r.openSans);
        r.icons = addFont(QStringLiteral(":/icon_fonts/MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons"));
        return r;
    }();
    return f;
}
} // namespace

void ensureDesignResources()
{
    (void)families();
}

QString openSansFamily()
{
    return families().openSans;
}

QString iconGlyphFamily()
{
    return families().icons;
}

QString coreAssetResource(const QString& assetPath)
{
    ensureDesignResources();
    return QStringLiteral(":/core/") + assetPath;
}

QFont TextStyle::font() const
{
    QFont f(openSansFamily());
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace movra
