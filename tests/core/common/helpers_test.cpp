#include "core/common/wall_clock.h"
#include "core/common/helpers/list_extensions.h"
#include "core/common/helpers/text_extensions.h"
#include "core/common/helpers/url_launcher.h"
#include "core/common/helpers/weight_input_formatter.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

namespace movra {
namespace {

TEST(WeightInputFormatter, keepsDigitsOneSeparatorAndThreeDecimals)
{
    const struct
    {
        const char* separator;
        const char* typed;
        const char* kept;
    } cases[] = {
        {",", "12,3456", "12,345"}, {",", "12.5", "12,5"}, // the other language's decimal sign is a decimal sign
        {",", "1.2.3", "1,2"},      {",", "abc", ""},           {",", ",5", ",5"},     {",", "7,", "7,"},
        {",", "1,2,3", "1,2"},      {".", "12.3456", "12.345"}, {".", "12a345", "12"}, // the separator is literal, not "any character"
        {".", "12,5", "12.5"},      {".", "\u0661\u0662", ""}, // digits of other scripts are not accepted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.separator) + " " + c.typed);
        const WeightInputFormatter formatter(QString::fromUtf8(c.separator));
        EXPECT_EQ(formatter.format(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept));
    }
}

TEST(WeightInputFormatter, takesTheSeparatorOfTheDefaultLocaleWhenMade)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    const WeightInputFormatter german;
    QLocale::setDefault(QLocale(QLocale::English));
    EXPECT_EQ(german.decimalSeparator(), QStringLiteral(","));
    EXPECT_EQ(german.format(QStringLiteral("1.5")), QStringLiteral("1,5"));
    EXPECT_EQ(WeightInputFormatter().format(QStringLiteral("1.5")), QStringLiteral("1.5"));
    QLocale::setDefault(saved);
}

TEST(WeightInputFormatter, cutsWhatIsTypedIntoALineEdit)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German));
    QLineEdit edit;
    installWeightInputFormatter(&edit);
    QLocale::setDefault(saved);
    QTest::keyClicks(&edit, QStringLiteral("12,3456"));
    EXPECT_EQ(edit.text(), QStringLiteral("12,345"));
    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("kg"));
    EXPECT_EQ(edit.text(), QString());

    edit.setText(QStringLiteral("7,5"));
    selectEverything(&edit);
    EXPECT_EQ(edit.selectedText(), QStringLiteral("7,5"));
}

// Typed key by key, "12.5" in German used to lose its "." and then take the "5": 125 kg.
TEST(WeightInputFormatter, aTypedOrPastedPointIsTheDecimalSignInEveryLanguage)
{
    const QLocale saved;
    for (const auto language : {QLocale::German, QLocale::French, QLocale::Spanish, QLocale::Dutch, QLocale::English}) {
        QLocale::setDefault(QLocale(language));
        const QString sign = QLocale().decimalPoint();
        SCOPED_TRACE(QLocale().name().toStdString());
        QLineEdit edit;
        installWeightInputFormatter(&edit);
        QTest::keyClicks(&edit, QStringLiteral("12.5"));
        EXPECT_EQ(edit.text(), QStringLiteral("12") + sign + QStringLiteral("5"));
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("12,5"));
        EXPECT_EQ(edit.text(), QStringLiteral("12") + sign + QStringLiteral("5"));
        edit.clear();
        edit.insert(QStringLiteral("12.5")); // a paste
        EXPECT_EQ(edit.text(), QStringLiteral("12") + sign + QStringLiteral("5"));
        edit.clear();
        edit.insert(QStringLiteral("7.1234kg"));
        EXPECT_EQ(edit.text(), QStringLiteral("7") + sign + QStringLiteral("123"));
    }
    QLocale::setDefault(saved);
}

TEST(ListExtensions, previousElementAndMapping)
{
    const QList<int> list = {10, 20, 30};
    EXPECT_EQ(previousElement(list, 0), std::nullopt);
    EXPECT_EQ(previousElement(list, -1), std::nullopt);
    EXPECT_EQ(previousElement(list, 1), 10);
    EXPECT_EQ(previousElement(list, 3), 30);
    EXPECT_EQ(previousElement(list, 4), std::nullopt);

    const auto labels = mapToWidgets(list, [](int v, qsizetype i) { return QString::number(v + int(i)); });
    EXPECT_EQ(labels, (QList<QString>{QStringLiteral("10"), QStringLiteral("21"), QStringLiteral("32")}));
    EXPECT_TRUE(mapToList(std::optional<QList<int>>(), [](int v, qsizetype) { return v; }).isEmpty());
    EXPECT_EQ(mapToList(std::optional<QList<int>>(list), [](int v, qsizetype i) { return v * int(i); }),
              (QList<int>{0, 20, 60}));
}

TEST(TextExtensions, boolValueAcceptsOnlyExactlyTrue)
{
    EXPECT_TRUE(boolValue(QStringLiteral("true")));
    EXPECT_FALSE(boolValue(QStringLiteral("TRUE")));
    EXPECT_FALSE(boolValue(QStringLiteral("True")));
    EXPECT_FALSE(boolValue(QStringLiteral("false")));
    EXPECT_FALSE(boolValue(QStringLiteral("1")));
    EXPECT_FALSE(boolValue(std::nullopt));

    EXPECT_TRUE(isNotNullOrEmpty(QStringLiteral("x")));
    EXPECT_FALSE(isNotNullOrEmpty(QString()));
    EXPECT_FALSE(isNotNullOrEmpty(std::nullopt));
}

TEST(UrlLauncher, opensOnlyWebAndMailAddresses)
{
    QList<QUrl> opened;
    UrlLauncher::instance().setOpener([&opened](const QUrl& url) {
        opened.append(url);
        return true;
    });
    EXPECT_TRUE(UrlLauncher::instance().launch(QStringLiteral("https://example.org/help?lang=de")));
    EXPECT_TRUE(UrlLauncher::instance().launch(QStringLiteral("mailto:support@example.org")));
    EXPECT_TRUE(UrlLauncher::instance().launch(QStringLiteral("mailto:support@example.org?subject=Hilfe&body=Text")));
    EXPECT_TRUE(UrlLauncher::instance().launch(QStringLiteral("http://127.0.0.1:4000/login"))); // a local sign-in
    // Plain http, credentials in the address, and mail links that copy someone in or attach a file.
    for (const char* refused : {"file:///etc/passwd", "", "not a url", "javascript:alert(1)", "https://",
                                "smb://host/share", "/relative/path", "http://example.org/help",
                                "https://user:pass@example.org/", "mailto:support@example.org?bcc=other@example.org",
                                "mailto:support@example.org?attach=/etc/passwd", "mailto:?subject=x"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(UrlLauncher::instance().launch(QString::fromLatin1(refused)));
    }
    EXPECT_EQ(opened.size(), 4);
    UrlLauncher::instance().setOpener({});
}

TEST(Clock, fixedClockAdvances)
{
    FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    clock.advanceSeconds(86400);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 1, 2), QTime(0, 0), Qt::UTC));
}

} // namespace
} // namespace movra
