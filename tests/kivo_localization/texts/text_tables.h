#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace movra::texts_test {

inline constexpr std::array<const char*, 5> kLanguages{"de", "en", "es", "fr", "nl"};

// One row of a text table: the five cells, unescaped; an empty cell stays empty.
using TableRow = std::array<QString, 5>;

// Reads a tab-separated table with the header "key de en es fr nl" (or, for the fixture,
// "key lang text"). Cells use the escapes \\ \n \r \t. Returns nothing and sets `error`
// when the file cannot be read or a line is malformed.
struct Table
{
    QStringList keys; // in file order
    QHash<QString, TableRow> rows;
};
std::optional<Table> readTextTable(const QString& path, QString* error);

struct GivenText
{
    QString key;
    QString language;
    QString text;
};
std::optional<QList<GivenText>> readGivenTexts(const QString& path, QString* error);

// Every table the catalogue is built from: message_keys.tsv and data/texts/*.tsv, merged.
std::optional<Table> readAllTables(QString* error);

QString unescapeCell(const QString& cell, bool* ok);
int languageIndex(const QString& language); // -1 when not one of the five

QString sourceDir();

} // namespace movra::texts_test
