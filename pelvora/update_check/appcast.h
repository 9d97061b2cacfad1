#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace movra {

// One release offered by the update feed.
struct AppcastRelease
{
    QString version;
    QString releaseNotes;
    QUrl downloadUrl;
    std::optional<QString> minimumVersion;
    bool isCritical = false;

    bool operator==(const AppcastRelease&) const = default;
};

// The appcast feed: an RSS document whose items each describe a release,
//
//   <item>
//     <title>2.1.0</title>
//     <description>• Faster lists</description>
//     <sparkle:version>2.1.0</sparkle:version>
//     <sparkle:minimumAutoupdateVersion>1.5.0</sparkle:minimumAutoupdateVersion>  (optional)
//     <sparkle:criticalUpdate/>                                                   (optional)
//     <enclosure url="https://…/setup.exe" sparkle:os="windows" sparkle:version="2.1.0"/>
//   </item>
//
// The version comes from the item's sparkle:version, else the enclosure's, else the title.
// Items for another operating system ("macos") are skipped; the newest remaining release wins.
namespace appcast {

// Nothing when the document is not a feed or offers no release; never throws.
std::optional<AppcastRelease> newestRelease(const QByteArray& document);

// Compares dotted versions numerically ("1.10" after "1.9"); a build suffix after "+" is
// ignored; a part that is not a number counts as 0. Negative, zero or positive like strcmp.
int compareVersions(const QString& a, const QString& b);

} // namespace appcast

// What the application decides from the feed, the installed version and the ignored version.
struct UpdateDecision
{
    bool updateAvailable = false;
    bool mandatory = false;
    bool display = false;
};
UpdateDecision decideUpdate(const std::optional<AppcastRelease>& release, const QString& installedVersion,
                            const std::optional<QString>& ignoredVersion);

} // namespace movra
