// Every error key that our code names must be a key of the message map with a text in
// each language, or the error box would silently fall back to the general texts.
#include "kivo_localization/l10n.h"
#include "kivo_localization/l10n_map.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace movra {
namespace {

// Keys that code names on purpose without a text: the default title key (the box shows
// common_error for it) and a backend code that is compared, never shown.
const QSet<QString> kKeysWithoutText{QStringLiteral("error_common_error"),
                                     QStringLiteral("error_UserUagAccessNotFound")};

// Literals that look like error keys but are field names of a wire protocol (the OAuth 2.0
// error response).
const QSet<QString> kProtocolFields{QStringLiteral("error_description"), QStringLiteral("error_uri")};

// Folders that hold no product code: builds, tests and test peers, generated sources, data.
bool isSkippedDir(const QString& relativePath)
{
    static const QRegularExpression skipped(
        QStringLiteral("(^|/)(build[^/]*|\\.[^/]+|tests|testing|bench|generated|data|third_party|node_modules)(/|$)"));
    return skipped.match(relativePath).hasMatch();
}

// key -> first place it is named
QMap<QString, QString> errorKeysInSources()
{
    static const QRegularExpression literal(QStringLiteral("\"(error_[A-Za-z0-9_]+)\""));
    const QString root = QStringLiteral(MOVRA_SOURCE_DIR);
    QMap<QString, QString> keys;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (isSkippedDir(QFileInfo(relative).path())) {
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << path.toStdString();
            continue;
        }
        const QString content = QString::fromUtf8(file.readAll());
        for (auto match = literal.globalMatch(content); match.hasNext();) {
            const QString key = match.next().captured(1);
            if (!keys.contains(key)) {
                keys.insert(key, relative);
            }
        }
    }
    return keys;
}

TEST(DynamicKeys, EveryErrorKeyNamedInCodeHasTexts)
{
    const QMap<QString, QString> keys = errorKeysInSources();
    // The generic description is named by the failures' defaults, so the scan must see it.
    ASSERT_TRUE(keys.contains(QStringLiteral("error_common_error_description"))) << "the source scan found nothing";
    for (const char* language : {"de", "en", "es", "fr", "nl"}) {
        L10n::load(QString::fromLatin1(language));
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            if (kKeysWithoutText.contains(it.key()) || kProtocolFields.contains(it.key())) {
                continue;
            }
            EXPECT_NE(L10nMap::find(it.key()), nullptr)
                << it.key().toStdString() << " (named in " << it.value().toStdString()
                << ") is not a key of the message map";
            const QString text = L10n::message(it.key());
            EXPECT_FALSE(text.isEmpty() || text == it.key())
                << it.key().toStdString() << " (named in " << it.value().toStdString() << ") has no text in "
                << language;
        }
    }
}

TEST(DynamicKeys, KeysWithoutTextStayOutOfTheMap)
{
    for (const QString& key : kKeysWithoutText) {
        EXPECT_EQ(L10nMap::find(key), nullptr) << key.toStdString();
    }
}

} // namespace
} // namespace movra
