// The appcast reader, the display rule and the checker's texts and download address.
#include "pelvora/update_check/update_checker.h"

#include "kivo_localization/l10n.h"
#include "tests/pelvora/start_up_sources.h"

#include <gtest/gtest.h>

namespace movra {
namespace {

using testing::StaticFeed;

// Builds small appcast documents in memory and follows them from parsing to the offer a user would
// see. The two helpers produce the XML, the reader turns it into a release, and the decision
// weighs that release against the installed and the ignored version. The checker tests join these
// steps: a hand-fed source supplies the document, start() has to finish before a release can be
// offered, and the record store keeps the ignored version. Downloads go to a callback that only
// notes the address, so no browser opens.
QByteArray feed(const QByteArray& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
           "<channel><title>Quarro</title>" +
           items + "</channel></rss>";
}

// Makes one feed entry, with the version in both its title and its enclosure. The arguments are
// pasted in unescaped, so they must already be valid XML; extra takes whole child elements, placed
// before the enclosure.
QByteArray item(const char* version, const QByteArray& extra = {}, const char* os = "windows",
                const char* url = "https://updates.example/setup.exe")
{
    return QByteArray("<item><title>Version ") + version + "</title>" + extra + "<enclosure url=\"" + url +
           "\" sparkle:os=\"" + os + "\" sparkle:version=\"" + version +
           "\" length=\"1\" type=\"application/octet-stream\"/></item>";
}

TEST(Appcast, PicksTheNewestReleaseForThisSystem)
{
    // As text 1.9.0 would sort above 1.10.0, so the parts have to be compared as numbers. 9.0.0 is
    // the highest of all but is marked for macos and must be passed over.
    const auto release = appcast::newestRelease(
        feed(item("1.9.0") + item("1.10.0", "<description>• Faster</description>") + item("9.0.0", {}, "macos")));
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, QStringLiteral("1.10.0"));
    EXPECT_EQ(release->releaseNotes, QStringLiteral("• Faster"));
    EXPECT_EQ(release->downloadUrl, QUrl(QStringLiteral("https://updates.example/setup.exe")));
    EXPECT_FALSE(release->isCritical);
}

TEST(Appcast, ReadsCriticalMarksAndMinimumVersions)
{
    EXPECT_TRUE(appcast::newestRelease(feed(item("2.0", "<sparkle:criticalUpdate/>")))->isCritical);
    // With a version on it, the mark no longer makes the release critical for everyone: 1.5
    // becomes the minimum version instead, and the decision then depends on what is installed.
    const auto below = appcast::newestRelease(feed(item("2.0", "<sparkle:criticalUpdate sparkle:version=\"1.5\"/>")));
    EXPECT_FALSE(below->isCritical);
    EXPECT_EQ(below->minimumVersion, QStringLiteral("1.5"));
    EXPECT_EQ(appcast::newestRelease(
                  feed(item("2.0", "<sparkle:minimumAutoupdateVersion>1.2</sparkle:minimumAutoupdateVersion>")))
                  ->minimumVersion,
              QStringLiteral("1.2"));
}

TEST(Appcast, BadDocumentsOfferNothing)
{
    // In order: empty input, text that is no XML, well-formed XML that is no feed, a feed without
    // entries, and a feed cut after 120 bytes, which ends inside the channel's title tag, before
    // the entry.
    for (const QByteArray& document : {QByteArray(), QByteArray("not xml"), QByteArray("<html><body/></html>"),
                                       feed(""), feed(item("2.0")).left(120)}) {
        EXPECT_FALSE(appcast::newestRelease(document)) << document.toStdString();
    }
}

TEST(Appcast, ComparesVersionsNumerically)
{
    EXPECT_LT(appcast::compareVersions(QStringLiteral("1.9"), QStringLiteral("1.10")), 0);
    // Missing parts count as zero, so 1.0 equals 1.0.0, while the extra 1 in 2.0.1 makes it newer
    // than 2.0.
    EXPECT_EQ(appcast::compareVersions(QStringLiteral("1.0"), QStringLiteral("1.0.0")), 0);
    // What follows the plus sign does not take part in the comparison.
    EXPECT_EQ(appcast::compareVersions(QStringLiteral("2.0+45"), QStringLiteral("2.0+46")), 0);
    EXPECT_GT(appcast::compareVersions(QStringLiteral("2.0.1"), QStringLiteral("2.0")), 0);
}

TEST(UpdateDecision, DisplayRule)
{
    // The base release has neither a minimum version nor a critical mark; each copy below changes
    // one field, so a case shows the effect of that field alone.
    const AppcastRelease optional{QStringLiteral("2.0"), {}, QUrl(), std::nullopt, false};
    AppcastRelease critical = optional;
    critical.isCritical = true;
    AppcastRelease minimum = optional;
    minimum.minimumVersion = QStringLiteral("1.5");
    const auto ignored = std::optional<QString>(QStringLiteral("2.0"));

    struct Case
    {
        const char* name;
        std::optional<AppcastRelease> release;
        const char* installed;
        std::optional<QString> ignored;
        bool available, mandatory, display;
    };
    // A release is available when it is newer than the installed version, and mandatory when it is
    // also critical or the installed version lies below its minimum. Ignoring hides only a release
    // that is not mandatory, and only that version: with 2.0 ignored, 2.1 is still shown.
    // Installed 1.4 is below the minimum 1.5, so 2.0 appears although ignored; installed 1.6
    // leaves it optional.
    const std::vector<Case> cases{
        {"no feed", std::nullopt, "1.0", std::nullopt, false, false, false},
        {"same version", optional, "2.0", std::nullopt, false, false, false},
        {"older feed", optional, "3.0", std::nullopt, false, false, false},
        {"optional", optional, "1.0", std::nullopt, true, false, true},
        {"optional ignored", optional, "1.0", ignored, true, false, false},
        {"newer than ignored", AppcastRelease{QStringLiteral("2.1"), {}, QUrl(), std::nullopt, false}, "1.0", ignored,
         true, false, true},
        {"critical even if ignored", critical, "1.0", ignored, true, true, true},
        {"below minimum", minimum, "1.4", ignored, true, true, true},
        {"above minimum", minimum, "1.6", std::nullopt, true, false, true},
    };
    for (const Case& c : cases) {
        const UpdateDecision d = decideUpdate(c.release, QString::fromLatin1(c.installed), c.ignored);
        EXPECT_EQ(d.updateAvailable, c.available) << c.name;
        EXPECT_EQ(d.mandatory, c.mandatory) << c.name;
        EXPECT_EQ(d.display, c.display) << c.name;
    }
}

TEST(UpdateChecker, ReadsTheFeedOnceIgnoresAndOpensOnlyHttps)
{
    // The body text below is compared word for word, so the English texts must be loaded first.
    L10n::load(u"en");
    auto source = std::make_shared<StaticFeed>(feed(item("2.0")));
    auto record = std::make_shared<InMemoryUpdateRecordStore>();
    QList<QUrl> opened;
    UpdateChecker checker(QUrl(QStringLiteral("https://updates.example/appcast.xml")), QStringLiteral("1.0.6"), source,
                          record, [&](const QUrl& url) {
                              opened.append(url);
                              return true;
                          });
    EXPECT_FALSE(checker.shouldDisplayUpdate()) << "nothing before the feed has answered";
    int changes = 0;
    QObject::connect(&checker, &UpdateChecker::releaseChanged, [&] { ++changes; });
    QCoro::waitFor(checker.start());
    // The second start must neither ask the source again nor announce the release again; both
    // counts stay at one.
    QCoro::waitFor(checker.start());
    EXPECT_EQ(source->asked.size(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(checker.shouldDisplayUpdate());
    // The entry has no description, so the general improvements line stands in for the release
    // notes.
    EXPECT_EQ(checker.body(), QStringLiteral("2.0 is available now. Update now to use all new functions straight away. "
                                             "What we have improved for you:\n• General feature improvements"));
    EXPECT_TRUE(checker.openDownload());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://updates.example/setup.exe"))});
    // Version 2.0 is not critical and has no minimum, so ignoring it is enough to hide it.
    checker.ignoreRelease();
    EXPECT_EQ(record->ignoredVersion(), QStringLiteral("2.0"));
    EXPECT_FALSE(checker.shouldDisplayUpdate());

    // The callback would report success for any address, so a false result shows that the checker
    // refused the address itself.
    for (const char* url : {"http://updates.example/setup.exe", "file:///tmp/setup.exe", "javascript:alert(1)"}) {
        UpdateChecker other(QUrl(), QStringLiteral("1.0"),
                            std::make_shared<StaticFeed>(feed(item("2.0", {}, "windows", url))),
                            std::make_shared<InMemoryUpdateRecordStore>(), [&](const QUrl& u) {
                                opened.append(u);
                                return true;
                            });
        QCoro::waitFor(other.start());
        EXPECT_FALSE(other.openDownload()) << url;
    }
    // Still the one https address from above: the callback was not reached for any of the three
    // others.
    EXPECT_EQ(opened.size(), 1);
}

TEST(UpdateChecker, AFeedThatCannotBeReadOffersNothing)
{
    // No callback is passed to open a download, so openDownload has to give up for want of a
    // release before it needs one.
    UpdateChecker checker(QUrl(), QStringLiteral("1.0"), std::make_shared<StaticFeed>(std::nullopt),
                          std::make_shared<InMemoryUpdateRecordStore>(), {});
    QCoro::waitFor(checker.start());
    EXPECT_FALSE(checker.release());
    EXPECT_FALSE(checker.shouldDisplayUpdate());
    EXPECT_FALSE(checker.openDownload());
}

TEST(NetworkUpdateFeedSource, OnlyHttpsOrLoopbackHttp)
{
    EXPECT_TRUE(NetworkUpdateFeedSource::isAllowedFeedAddress(QUrl(QStringLiteral("https://updates.example/a.xml"))));
    // Plain http is accepted here because of the loopback host; the next check uses the same
    // scheme with another host and is refused.
    EXPECT_TRUE(NetworkUpdateFeedSource::isAllowedFeedAddress(QUrl(QStringLiteral("http://127.0.0.1:8080/a.xml"))));
    EXPECT_FALSE(NetworkUpdateFeedSource::isAllowedFeedAddress(QUrl(QStringLiteral("http://updates.example/a.xml"))));
    EXPECT_FALSE(NetworkUpdateFeedSource::isAllowedFeedAddress(QUrl(QStringLiteral("file:///etc/passwd"))));
}

} // namespace
} // namespace movra
