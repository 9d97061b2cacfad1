// The texts that the product documents quote must reach the screens byte for byte, and every
// named text of the settings, device, sign-in and customer tables needs its own text in each
// language (an empty cell would silently show the English text instead).
#include "kivo_localization/l10n.h"
#include "tests/kivo_localization/texts_b/named_text_getters.h"
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace movra::texts_b_test {
namespace {

// Makes invisible differences visible in a failure message.
std::string visible(const QString& text)
{
    // The brackets added at the end expose leading and trailing blanks. Only this copy is altered,
    // so callers still compare the real text.
    QString shown = text;
    shown.replace(QChar(0x00A0), QStringLiteral("<NBSP>"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("<LF>"));
    return "[" + shown.toStdString() + "]";
}

// Maps each key of kNamedTexts to its member function pointer. Inserting an existing key replaces
// the earlier entry, so the size counts distinct keys, which the later comparison with the number
// of table keys relies on.
QHash<QString, NamedTextGetter> namedTextsByKey()
{
    QHash<QString, NamedTextGetter> getters;
    for (const NamedText& named : kNamedTexts) {
        getters.insert(named.key.toString(), named.getter);
    }
    return getters;
}

// Keys with these prefixes are looked up at run time through L10n::message. Any other quoted key
// must be in kNamedTexts, or the quoted text test stops.
bool isDynamicKey(const QString& key)
{
    return key.startsWith(QLatin1String("error_")) || key.startsWith(QLatin1String("reference_data_"));
}

TEST(QuotedTexts, CatalogueHoldsEveryQuotedTextByteForByte)
{
    QString error;
    const auto quoted = readQuotedTexts(QStringLiteral(MOVRA_TEXTS_B_FIXTURE), &error);
    ASSERT_TRUE(quoted.has_value()) << error.toStdString();
    ASSERT_GT(quoted->size(), 1000) << "the fixture lost its content";

    const QHash<QString, NamedTextGetter> getters = namedTextsByKey();
    int checked = 0;
    // The language is the outer loop because L10n::message takes no language and answers from the
    // catalogue loaded last. Each pass goes through the whole fixture and picks out its own rows.
    for (const char* language : kLanguages) {
        const L10nInternal& catalogue = L10n::load(QString::fromLatin1(language));
        for (const QuotedText& row : *quoted) {
            if (row.language != QLatin1String(language)) {
                continue;
            }
            // Counted before the comparison, so a wrong text does not disturb the total. A row
            // with the language "it", say, matches no pass, leaves the count one short of the
            // fixture size and fails the final check.
            ++checked;
            QString actual;
            if (isDynamicKey(row.key)) {
                actual = L10n::message(row.key);
            } else {
                const auto getter = getters.constFind(row.key);
                ASSERT_NE(getter, getters.cend()) << row.key.toStdString() << " is not a named text of these tables";
                // getter is a hash iterator, so the inner star yields the member function pointer.
                // The outer parentheses are needed because a call binds tighter than the .*
                // operator.
                actual = (catalogue.*(*getter))();
            }
            EXPECT_EQ(actual, row.text) << row.key.toStdString() << " in " << language << ": got " << visible(actual)
                                        << ", quoted " << visible(row.text);
        }
    }
    EXPECT_EQ(checked, quoted->size()) << "a fixture line names a language other than the five";
}

struct TableFile
{
    const char* name;
    int rows;
};

// Rows per file: a lost or duplicated row shows up here before it shows up on a screen.
constexpr TableFile kTableFiles[] = {{"settings.tsv", 86}, {"boxes_sign_in_frame.tsv", 98}, {"customers.tsv", 76}};

TEST(NamedTextTables, EveryTextHasItsOwnTextInAllFiveLanguages)
{
    static const QRegularExpression identifier(QStringLiteral("^[a-z][A-Za-z0-9_]*$"));
    // The local network has no fixed server address: its text is deliberately empty everywhere.
    const QString emptyEverywhere = QStringLiteral("server_network_type_local_ip");
    const QHash<QString, NamedTextGetter> getters = namedTextsByKey();

    QSet<QString> seen;
    for (const TableFile& file : kTableFiles) {
        QString error;
        const auto rows = readTextTable(QStringLiteral(MOVRA_TEXTS_DIR "/") + QLatin1String(file.name), &error);
        ASSERT_TRUE(rows.has_value()) << error.toStdString();
        // Not fatal, so after a wrong count the rows that are present still get checked.
        EXPECT_EQ(rows->size(), file.rows) << file.name;
        for (const TableRow& row : *rows) {
            SCOPED_TRACE(row.key.toStdString());
            EXPECT_TRUE(identifier.match(row.key).hasMatch());
            EXPECT_FALSE(seen.contains(row.key)) << "key appears twice";
            // The set spans all three files, so a key repeated in another file is caught too.
            // Without repeats it ends at 86 + 98 + 76 = 260 keys.
            seen.insert(row.key);
            EXPECT_TRUE(getters.contains(row.key)) << "missing from named_text_getters.h";
            for (std::size_t i = 0; i < row.texts.size(); ++i) {
                if (row.key == emptyEverywhere) {
                    EXPECT_TRUE(row.texts[i].isEmpty()) << kLanguages[i];
                } else {
                    EXPECT_FALSE(row.texts[i].isEmpty()) << kLanguages[i];
                }
            }
        }
    }
    // Each table key was looked up in getters above, so if those checks held, equal sizes mean
    // that both sides have the same keys.
    EXPECT_EQ(seen.size(), getters.size()) << "named_text_getters.h lists a key that no table holds";
}

TEST(NamedTextTables, ErrorKeysHaveTextsInAllFiveLanguages)
{
    QString error;
    const auto rows = readTextTable(QStringLiteral(MOVRA_TEXTS_DIR "/../message_keys.tsv"), &error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    ASSERT_EQ(rows->size(), 4703);
    int errorKeys = 0;
    for (const TableRow& row : *rows) {
        if (!row.key.startsWith(QLatin1String("error_"))) {
            continue;
        }
        ++errorKeys;
        // Position i stands for the same language in row.texts and in kLanguages, so the message
        // names the right one.
        for (std::size_t i = 0; i < row.texts.size(); ++i) {
            EXPECT_FALSE(row.texts[i].isEmpty()) << row.key.toStdString() << " has no text in " << kLanguages[i];
        }
    }
    EXPECT_EQ(errorKeys, 56);
}

} // namespace
} // namespace movra::texts_b_test
