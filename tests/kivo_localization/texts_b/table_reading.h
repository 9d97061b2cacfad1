#pragma once

// Reading the tab-separated text tables and the fixture of quoted texts, with the escapes
// the tables use (\\ \n \r \t). Kept free of the catalogue so it can check the source files.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace movra::texts_b_test {

inline constexpr std::array<const char*, 5> kLanguages{"de", "en", "es", "fr", "nl"};

// Unescapes one cell; returns nothing for a dangling or unknown escape.
std::optional<QString> unescapeCell(const QString& cell);

struct TableRow
{
    QString key;
    std::array<QString, 5> texts; // unescaped, in the order of kLanguages
};

// A table with the header "key de en es fr nl", optionally followed by "written". Returns
// nothing and sets `error` when the file is missing, the header differs or a line has not six
// or seven cells.
std::optional<QList<TableRow>> readTextTable(const QString& path, QString* error);

struct QuotedText
{
    QString key;
    QString language;
    QString text;
};

// The fixture with the header "key language text".
std::optional<QList<QuotedText>> readQuotedTexts(const QString& path, QString* error);

} // namespace movra::texts_b_test
