/*
 * Turns a feed document into its newest usable release, and that release into a decision about
 * offering it. The parser streams through the XML once, fills one item at a time and compares it
 * with the best so far at the item's end tag. The same version comparison ranks feed items against
 * each other and against the installed version, so both steps agree on what is newer. The
 * functions work on their arguments alone and keep nothing between calls.
 */
#include "pelvora/update_check/appcast.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace movra {

namespace appcast {

namespace {

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Matches by local name so that a feed with another prefix (or none) still reads.
bool isSparkle(const QXmlStreamReader& xml, const char* name)
{
    // The prefix test accepts a feed that binds "sparkle" to another address, the last test one
    // whose elements have no namespace.
    return xml.name() == QLatin1String(name) &&
           (xml.namespaceUri() == kSparkleNamespace || xml.prefix() == QLatin1String("sparkle") ||
            xml.namespaceUri().isEmpty());
}

// Compares local names, so "sparkle:os" and "os" both match and the first one wins. A missing
// attribute reads the same as an empty one.
QString sparkleAttribute(const QXmlStreamAttributes& attributes, const char* name)
{
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String(name)) {
            return attribute.value().toString();
        }
    }
    return {};
}

// An item that names no system is accepted; the comparison is case-sensitive.
bool isForThisSystem(const QString& os)
{
    return os.isEmpty() || os == QLatin1String("windows") || os == QLatin1String("linux");
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    // "2.1.0+45" is cut to "2.1.0" and split into 2, 1 and 0.
    const QStringList left = a.section(QLatin1Char('+'), 0, 0).trimmed().split(QLatin1Char('.'));
    const QStringList right = b.section(QLatin1Char('+'), 0, 0).trimmed().split(QLatin1Char('.'));
    const qsizetype parts = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < parts; ++i) {
        // The shorter version is filled up with zeros, so "2.1" equals "2.1.0".
        const qulonglong l = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong r = i < right.size() ? right[i].toULongLong() : 0;
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

std::optional<AppcastRelease> newestRelease(const QByteArray& document)
{
    QXmlStreamReader xml(document);
    std::optional<AppcastRelease> newest;
    std::optional<AppcastRelease> item;
    QString title;
    QString os;
    bool sawRss = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("rss")) {
                sawRss = true;
            } else if (xml.name() == QLatin1String("item")) {
                item = AppcastRelease{};
                title.clear();
                os.clear();
            } else if (!item) {
                // Skips the channel's own title and description; the branches below rely on item
                // being set.
                continue;
            } else if (xml.name() == QLatin1String("title")) {
                // Reading the text also consumes the end tag. The title is kept aside because it
                // serves only as the last source of the version.
                title = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (xml.name() == QLatin1String("description")) {
                item->releaseNotes = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (isSparkle(xml, "version")) {
                item->version = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (isSparkle(xml, "minimumAutoupdateVersion")) {
                item->minimumVersion = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (isSparkle(xml, "criticalUpdate")) {
                item->isCritical = true;
                // With a version of "1.5.0", an installed 1.4.9 must update while 1.5.0 need not.
                // This shares the field with minimumAutoupdateVersion, so whichever comes later in
                // the item counts.
                const QString below = sparkleAttribute(xml.attributes(), "version");
                if (!below.isEmpty()) {
                    // Critical only for installations below that version.
                    item->isCritical = false;
                    item->minimumVersion = below;
                }
            } else if (xml.name() == QLatin1String("enclosure")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                // Strict parsing leaves a malformed address invalid instead of repairing it.
                item->downloadUrl = QUrl(attributes.value(QLatin1String("url")).toString(), QUrl::StrictMode);
                os = sparkleAttribute(attributes, "os");
                if (item->version.isEmpty()) {
                    item->version = sparkleAttribute(attributes, "version");
                }
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("item") && item) {
            if (item->version.isEmpty()) {
                item->version = title;
            }
            // The comparison is strict, so the earlier of two items with equal versions stays.
            if (!item->version.isEmpty() && isForThisSystem(os) &&
                (!newest || compareVersions(item->version, newest->version) > 0)) {
                newest = item;
            }
            item.reset();
        }
    }
    // Checked after the whole pass: a feed cut off halfway yields nothing, even if complete items
    // were read before the break.
    if (xml.hasError() || !sawRss) {
        return std::nullopt;
    }
    return newest;
}

} // namespace appcast

UpdateDecision decideUpdate(const std::optional<AppcastRelease>& release, const QString& installedVersion,
                            const std::optional<QString>& ignoredVersion)
{
    UpdateDecision decision;
    if (!release) {
        return decision;
    }
    decision.updateAvailable = appcast::compareVersions(release->version, installedVersion) > 0;
    // With 2.1.0 on offer and a minimum of 1.5.0, an installed 1.4.0 makes the update mandatory
    // and 1.5.0 leaves it optional.
    decision.mandatory =
        decision.updateAvailable &&
        (release->isCritical ||
         (release->minimumVersion && appcast::compareVersions(installedVersion, *release->minimumVersion) < 0));
    // The ignored version is compared as text: ignoring "2.1.0" hides that release but not
    // "2.2.0". A mandatory update is displayed regardless.
    decision.display = decision.updateAvailable && (decision.mandatory || ignoredVersion != release->version);
    return decision;
}

} // namespace movra
