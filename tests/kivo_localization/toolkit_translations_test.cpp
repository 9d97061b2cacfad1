#include "kivo_localization/toolkit_translations.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace movra {
namespace {

// The undo entry of a text field's context menu, as Qt's own line edit asks for it.
QString undoText()
{
    return QCoreApplication::translate("QLineEdit", "&Undo");
}

TEST(ToolkitTranslations, QtsOwnTextsFollowTheLanguage)
{
    ToolkitTranslations texts;
    ASSERT_TRUE(texts.use(QStringLiteral("de"))) << "no Qt translations in " << texts.directory().toStdString();
    EXPECT_EQ(undoText(), QStringLiteral("&Rückgängig"));
    for (const char* code : {"es", "fr", "nl"}) {
        ASSERT_TRUE(texts.use(QString::fromLatin1(code))) << code;
        EXPECT_EQ(texts.language(), QString::fromLatin1(code));
        EXPECT_NE(undoText(), QStringLiteral("&Undo")) << code;
        EXPECT_NE(undoText(), QStringLiteral("&Rückgängig")) << code;
    }
    ASSERT_TRUE(texts.use(QStringLiteral("en")));
    EXPECT_EQ(undoText(), QStringLiteral("&Undo"));
}

TEST(ToolkitTranslations, NothingIsLeftInstalledWhenALanguageIsMissingOrTheObjectIsGone)
{
    {
        ToolkitTranslations texts;
        ASSERT_TRUE(texts.use(QStringLiteral("de")));
        // Not a language code: no file is looked for, and the German texts are removed.
        EXPECT_FALSE(texts.use(QStringLiteral("../de")));
        EXPECT_TRUE(texts.language().isEmpty());
        EXPECT_EQ(undoText(), QStringLiteral("&Undo"));
        ASSERT_TRUE(texts.use(QStringLiteral("de")));
    }
    EXPECT_EQ(undoText(), QStringLiteral("&Undo"));

    QTemporaryDir empty;
    ToolkitTranslations nowhere(empty.path());
    EXPECT_FALSE(nowhere.use(QStringLiteral("fr")));
    EXPECT_EQ(undoText(), QStringLiteral("&Undo"));
}

} // namespace
} // namespace movra
