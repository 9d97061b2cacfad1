// Command-line arguments, the settings registry file and the URL check: the host's text handling.
#include "host/linux/registry_store.h"
#include "host/platform/command_line.h"
#include "host/plugins/native_plugins.h"
#include "tests/host/fakes/recording_fakes.h"

#include <gtest/gtest.h>

namespace movra::host {
namespace {

using testing::Recorder;
using testing::RecordingPlatform;

// Checks the host's text handling with tables of inputs and expected results. Arguments pass
// through two steps: DecodeProgramArgument turns system bytes into UTF-16 and WideToUtf8 turns
// that into UTF-8, where invalid text becomes an empty string instead of an error so that later
// arguments keep their position. The registry store is parsed from text and then queried, giving
// no value for anything that is not a well-formed dword. The URL check is a plain yes or no on the
// address.
TEST(CommandLine, ArgumentsAfterTheProgramNameKeepOrderAndEmptyOnes)
{
    struct Case
    {
        const char* name;
        std::optional<QStringList> split;
        std::vector<std::string> expected;
    };
    // A high surrogate needs a low one right after it, and "x" is not one, so this text has no
    // UTF-8 form.
    const QString loneSurrogate = QString(QChar(0xD800)) + QStringLiteral("x");
    // A failed split and an empty list both give no arguments, so the program name may be skipped
    // only when there is one. In the invalid case the bad argument becomes "" in the middle, and
    // "z" stays third.
    const std::vector<Case> cases{
        {"quoted and empty", QStringList{"pelvora.exe", "a", "b c", ""}, {"a", "b c", ""}},
        {"program only", QStringList{"pelvora.exe"}, {}},
        {"split failed", std::nullopt, {}},
        {"nothing at all", QStringList{}, {}},
        {"invalid text keeps its place", QStringList{"p", "a", loneSurrogate, "z"}, {"a", "", "z"}},
        {"non-ASCII", QStringList{"p", QStringLiteral("Zürich €")}, {"Z\xC3\xBCrich \xE2\x82\xAC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        RecordingPlatform platform(recorder);
        platform.commandLine = c.split;
        EXPECT_EQ(CollectCommandLineArguments(platform), c.expected);
    }
}

// One bad code unit empties the whole result: "a" followed by half a pair gives "" and not "a".
// The last line is the pair D83D DC36, which is valid and becomes four bytes.
TEST(CommandLine, WideToUtf8RejectsInvalidUtf16)
{
    EXPECT_EQ(WideToUtf8(QString()), "");
    EXPECT_EQ(WideToUtf8(QString(QChar(0xDC00))), "");                                // lone low surrogate
    EXPECT_EQ(WideToUtf8(QStringLiteral("a") + QChar(0xD83D)), "");                   // high surrogate at end
    EXPECT_EQ(WideToUtf8(QString::fromUtf8("\xF0\x9F\x90\xB6")), "\xF0\x9F\x90\xB6"); // valid pair
}

TEST(CommandLine, SystemArgumentBytesDecodeStrictly)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        std::string utf8; // after WideToUtf8
    };
    // Undecodable bytes must turn into something that WideToUtf8 rejects; a replacement character
    // would be valid text and come out as three bytes. The literal with the stray byte is split
    // because "b" is a hex digit and would otherwise be read as part of the escape.
    const std::vector<Case> cases{
        {"ascii", "--flag=1", "--flag=1"},
        {"utf-8", "\xC3\xA4\xE2\x82\xAC", "\xC3\xA4\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x90\xB6", "\xF0\x9F\x90\xB6"},
        {"stray byte",
         "a\xFF"
         "b",
         ""},
        {"truncated", "\xE2\x82", ""},
        {"overlong slash", "\xC0\xAF", ""},
        {"encoded surrogate", "\xED\xA0\x80", ""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WideToUtf8(DecodeProgramArgument(c.bytes)), c.utf8);
    }
    // A bad byte keeps a place of its own rather than swallowing its neighbours.
    EXPECT_EQ(DecodeProgramArgument("a\xFF"
                                    "b")
                  .size(),
              3);
}

TEST(RegistryStore, ReadsOnlyWellFormedDwords)
{
    // The text mixes both kinds of line ending and includes a comment, an unknown root and values
    // that only resemble dwords; none of these may disturb the entries around them.
    const RegistryStore store = RegistryStore::Parse(
        QStringLiteral("Windows Registry Editor Version 5.00\n"
                       "; the theme\n"
                       "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize]\n"
                       "\"AppsUseLightTheme\"=dword:00000000\n"
                       "\"SystemUsesLightTheme\"=dword:0000001f\n"
                       "\"Text\"=\"0\"\n"
                       "\"Short\"=dword:0\n"
                       "\"NotHex\"=dword:0000000g\n"
                       "\"Binary\"=hex:00,00,00,00\n"
                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Movra\\Box]\r\n"
                       "\"Serial\"=dword:FFFFFFFF\r\n"
                       "[HKEY_NOWHERE\\Ignored]\n"
                       "\"Value\"=dword:00000001\n"));
    const QString personalize = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
    struct Case
    {
        RegistryRoot root;
        QString key;
        QString value;
        std::optional<std::uint32_t> expected;
    };
    // Keys and value names match without regard to case, and the root is part of the lookup. A
    // dword needs exactly eight hex digits, so "0" is too short and "0000000g" is refused, while
    // 0000001f gives 31 and FFFFFFFF uses all 32 bits unsigned.
    const std::vector<Case> cases{
        {RegistryRoot::CurrentUser, personalize, "AppsUseLightTheme", 0u},
        {RegistryRoot::CurrentUser, personalize.toUpper(), "appsuselighttheme", 0u},
        {RegistryRoot::CurrentUser, personalize, "SystemUsesLightTheme", 31u},
        {RegistryRoot::CurrentUser, personalize, "Text", std::nullopt},
        {RegistryRoot::CurrentUser, personalize, "Short", std::nullopt},
        {RegistryRoot::CurrentUser, personalize, "NotHex", std::nullopt},
        {RegistryRoot::CurrentUser, personalize, "Binary", std::nullopt},
        {RegistryRoot::CurrentUser, personalize, "Missing", std::nullopt},
        {RegistryRoot::LocalMachine, personalize, "AppsUseLightTheme", std::nullopt},
        {RegistryRoot::LocalMachine, "SOFTWARE\\Movra\\Box", "Serial", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        EXPECT_EQ(store.ReadDword(c.root, c.key, c.value), c.expected);
    }
    EXPECT_TRUE(store.KeyExists(RegistryRoot::LocalMachine, QStringLiteral("software\\movra\\box")));
    // Only a key with its own header line exists; a parent is not implied by its child.
    EXPECT_FALSE(store.KeyExists(RegistryRoot::LocalMachine, QStringLiteral("software\\movra")));
}

TEST(RegistryStore, MissingFileIsAnEmptyRegistry)
{
    // Loading does not fail when the file is absent, so callers see the same "no value" as for a
    // setting that was never written.
    const RegistryStore store = RegistryStore::Load(QStringLiteral("/nonexistent/registry.reg"));
    EXPECT_FALSE(store.ReadDword(RegistryRoot::CurrentUser, QStringLiteral("a"), QStringLiteral("b")));
}

TEST(UrlLauncher, OpensOnlyWebAndMailAddresses)
{
    struct Case
    {
        const char* url;
        bool launchable;
    };
    for (const Case& c :
         {Case{"https://example.org/kivo-datenschutzbestimmungen/#AGB", true}, Case{"http://127.0.0.1:8080/x", true},
          Case{"mailto:team@example.org", true}, Case{"HTTPS://EXAMPLE.ORG", true}, Case{"file:///etc/passwd", false},
          Case{"javascript:alert(1)", false}, Case{"ssh://host", false}, Case{"https://", false},
          Case{"mailto:", false}, Case{"", false}, Case{"/relative/path", false}}) {
        EXPECT_EQ(IsLaunchableUrl(QString::fromUtf8(c.url)), c.launchable) << c.url;
    }
}

} // namespace
} // namespace movra::host
