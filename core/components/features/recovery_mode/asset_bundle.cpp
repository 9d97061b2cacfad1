/*
 * Lists and reads text assets from Qt resources or from a folder. Both bundles share the same
 * helpers and differ only in the root they pass, so a path taken from manifest() can be given to
 * loadString() unchanged.
 */
#include "core/components/features/recovery_mode/asset_bundle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace movra {

namespace {

// Every file below `root`, as paths relative to `base`, sorted.
QStringList filesBelow(const QString& base, const QString& root)
{
    QStringList paths;
    const QDir baseDir(base);
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        paths.append(baseDir.relativeFilePath(it.next()));
    }
    // Directory iteration promises no order; sorting gives the manifest a stable one.
    paths.sort();
    return paths;
}

std::optional<QString> readText(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // An empty file gives an empty text; none is kept for a file that cannot be opened.
    return QString::fromUtf8(in.readAll());
}

// Only plain relative paths inside the bundle.
bool isInsideBundle(const QString& path)
{
    // Whole segments are compared: "assets/../x" is refused, while "assets/a..b" passes.
    return !path.isEmpty() && !QDir::isAbsolutePath(path) &&
           !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

QStringList ResourceAssetBundle::manifest() const
{
    // The base is the resource root, not ":/assets", so that the paths keep their "assets/"
    // prefix.
    return filesBelow(QStringLiteral(":/"), QStringLiteral(":/assets"));
}

std::optional<QString> ResourceAssetBundle::loadString(const QString& path) const
{
    if (!isInsideBundle(path)) {
        return std::nullopt;
    }
    return readText(QStringLiteral(":/") + path);
}

DirectoryAssetBundle::DirectoryAssetBundle(QString root) : m_root(std::move(root)) {}

QStringList DirectoryAssetBundle::manifest() const
{
    return filesBelow(m_root, m_root);
}

std::optional<QString> DirectoryAssetBundle::loadString(const QString& path) const
{
    if (!isInsideBundle(path)) {
        return std::nullopt;
    }
    return readText(QDir(m_root).filePath(path));
}

} // namespace movra
