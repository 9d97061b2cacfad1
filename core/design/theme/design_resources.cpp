#include "core/design/theme/design_resources.h"

#include "core/design/theme/text_style.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>
#include <QThread>

#include <vector>

static void initDesignResources()
{
    Q_INIT_RESOURCE(design_assets);
    Q_INIT_RESOURCE(design_fonts);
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
    // The fonts are stored uncompressed: the font database reads them where the library holds
    // them instead of keeping a copy of each on the heap.
    const QResource resource(path);
    const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                       ? QFontDatabase::addApplicationFontFromData(
                             QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()))
                       : QFontDatabase::addApplicationFont(path);
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    return families.isEmpty() ? fallback : families.first();
}

// The first frame and the application part each hold the design system, and both ask for its
// fonts. They are registered once per process: a second registration would keep a second set of
// faces and empty the font cache, so that the texts painted already are shaped again.
constexpr char kRegisteredFamilies[] = "movraDesignFontFamilies";

const Families& families()
{
    static const Families f = [] {
        initDesignResources();
        QCoreApplication* app = QCoreApplication::instance();
        const QStringList registered = app != nullptr ? app->property(kRegisteredFamilies).toStringList()
                                                      : QStringList();
        if (registered.size() == 2) {
            return Families{registered[0], registered[1]};
        }
        Families r;
        r.openSans = addFont(QStringLiteral(":/core/fonts/OpenSans-Regular.ttf"), QStringLiteral("Open Sans"));
        addFont(QStringLiteral(":/core/fonts/OpenSans-Semibold.ttf"), r.openSans);
        r.icons = addFont(QStringLiteral(":/icon_fonts/MaterialIcons-Regular.ttf"), QStringLiteral("Material Icons"));
        if (app != nullptr) {
            app->setProperty(kRegisteredFamilies, QStringList{r.openSans, r.icons});
        }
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
    // Texts ask for their font on every measure and paint. A copy of a font keeps the glyph engine
    // it has loaded, while a font built anew looks it up again; the interface thread therefore keeps
    // the few fonts of the type scale it has built (for the whole run: a font outliving the
    // application looks its engine up again when used).
    struct Built
    {
        int pixelSize;
        int weight;
        bool underline;
        QFont font;
    };
    static auto* const built = new std::vector<Built>;
    const QCoreApplication* app = QCoreApplication::instance();
    const bool keep = app != nullptr && QThread::currentThread() == app->thread();
    const int pixelSize = qMax(1, qRound(size));
    if (keep) {
        for (const Built& b : *built) {
            if (b.pixelSize == pixelSize && b.weight == weight && b.underline == underline) {
                return b.font;
            }
        }
    }
    QFont f(openSansFamily());
    f.setPixelSize(pixelSize);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (keep) {
        built->push_back({pixelSize, weight, underline, f});
    }
    return f;
}

} // namespace movra
