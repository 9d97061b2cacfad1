/*
 * Loads the tab-separated text tables from the source tree into memory for the tests to check.
 * Each reader takes its lines from readLines, compares the first with the expected header, splits
 * the rest at tabs and passes the text cells through unescapeCell; readAllTables then merges the
 * single tables into one. Reading is strict: the first unreadable file, malformed line or repeated
 * table key ends it with std::nullopt and a message in `error`, not with a partial result. Callers
 * must pass a valid pointer for `error`, which is written only on failure.
 */
#include "text_tables.h"

#include <QDir>
#include <QFile>

namespace movra::texts_test {

namespace {

// Carriage returns are kept, so a file with CRLF line ends is later turned down at the header
// comparison.
std::optional<QStringList> readLines(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF))) {
        content.remove(0, 1);
    }
    QStringList lines = content.split(QLatin1Char('\n'));
    // A final line feed leaves one empty string after the split: "a\nb\n" gives "a", "b" and "".
    // Only that one is dropped, so a further blank line still reaches the readers and fails their
    // cell count. An empty file becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// The index counts from 0 and the message from 1, so index 0 gives "path:1: ".
QString where(const QString& path, qsizetype index)
{
    return path + QLatin1Char(':') + QString::number(index + 1) + QStringLiteral(": ");
}

} // namespace

QString sourceDir()
{
    return QStringLiteral(MOVRA_SOURCE_DIR);
}

// The result is also the position in a TableRow, as the columns follow the order of kLanguages;
// "fr" gives 3.
int languageIndex(const QString& language)
{
    for (std::size_t i = 0; i < kLanguages.size(); ++i) {
        if (language == QLatin1String(kLanguages[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString unescapeCell(const QString& cell, bool* ok)
{
    *ok = true;
    // "\-" marks a text that is empty on purpose.
    if (cell == QStringLiteral("\\-")) {
        // Applies only to the whole cell; inside a longer text the same two characters are an
        // unknown escape and clear `ok`.
        return {};
    }
    QString out;
    out.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != QLatin1Char('\\')) {
            out.append(c);
            continue;
        }
        if (i + 1 >= cell.size()) {
            *ok = false;
            return out;
        }
        // Stepping over the escaped character keeps it from being read again: two backslashes
        // followed by n give a backslash and the letter n, not a line feed.
        const QChar n = cell.at(++i);
        if (n == QLatin1Char('\\')) {
            out.append(QLatin1Char('\\'));
        } else if (n == QLatin1Char('n')) {
            out.append(QLatin1Char('\n'));
        } else if (n == QLatin1Char('r')) {
            out.append(QLatin1Char('\r'));
        } else if (n == QLatin1Char('t')) {
            out.append(QLatin1Char('\t'));
        } else {
            *ok = false;
        }
    }
    return out;
}

std::optional<Table> readTextTable(const QString& path, QString* error)
{
    const std::optional<QStringList> lines = readLines(path, error);
    if (!lines) {
        return std::nullopt;
    }
    // The last column "written" (marking the texts written for this application) is optional.
    const QString header = QStringLiteral("key\tde\ten\tes\tfr\tnl");
    if (lines->isEmpty() || (lines->first() != header && lines->first() != header + QStringLiteral("\twritten"))) {
        *error = where(path, 0) + QStringLiteral("unexpected header");
        return std::nullopt;
    }
    Table table;
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QStringList cells = lines->at(i).split(QLatin1Char('\t'));
        // The seventh cell is accepted under either header, and its content is not kept.
        if (cells.size() != 6 && cells.size() != 7) {
            *error = where(path, i) + QStringLiteral("expected 6 or 7 cells, found %1").arg(cells.size());
            return std::nullopt;
        }
        if (table.rows.contains(cells[0])) {
            *error = where(path, i) + QStringLiteral("key %1 twice").arg(cells[0]);
            return std::nullopt;
        }
        TableRow row;
        for (std::size_t l = 0; l < row.size(); ++l) {
            bool ok = false;
            // Cell 0 is the key, so language l sits in cell l + 1.
            row[l] = unescapeCell(cells[qsizetype(l) + 1], &ok);
            if (!ok) {
                *error = where(path, i) + QStringLiteral("bad escape");
                return std::nullopt;
            }
        }
        // A QHash has no dependable order, so the file order is kept separately in keys.
        table.keys.append(cells[0]);
        table.rows.insert(cells[0], row);
    }
    return table;
}

std::optional<QList<GivenText>> readGivenTexts(const QString& path, QString* error)
{
    const std::optional<QStringList> lines = readLines(path, error);
    if (!lines) {
        return std::nullopt;
    }
    if (lines->isEmpty() || lines->first() != QStringLiteral("key\tlang\ttext")) {
        *error = where(path, 0) + QStringLiteral("unexpected header");
        return std::nullopt;
    }
    QList<GivenText> texts;
    for (qsizetype i = 1; i < lines->size(); ++i) {
        const QStringList cells = lines->at(i).split(QLatin1Char('\t'));
        // The count comes first because && stops there; cells[1] must not be read on a shorter
        // line. unescapeCell then reuses `ok`, so a bad escape is reported as a malformed line
        // too.
        bool ok = cells.size() == 3 && languageIndex(cells[1]) >= 0;
        GivenText given;
        if (ok) {
            given = {cells[0], cells[1], unescapeCell(cells[2], &ok)};
        }
        if (!ok) {
            *error = where(path, i) + QStringLiteral("malformed line");
            return std::nullopt;
        }
        texts.append(given);
    }
    return texts;
}

std::optional<Table> readAllTables(QString* error)
{
    const QString dataDir = sourceDir() + QStringLiteral("/kivo_localization/data");
    QStringList paths{dataDir + QStringLiteral("/message_keys.tsv")};
    const QDir textsDir(dataDir + QStringLiteral("/texts"));
    // Sorting by name keeps the merged key order independent of the file system.
    for (const QString& name : textsDir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name)) {
        paths.append(textsDir.filePath(name));
    }
    Table all;
    for (const QString& path : paths) {
        std::optional<Table> table = readTextTable(path, error);
        if (!table) {
            return std::nullopt;
        }
        for (const QString& key : table->keys) {
            // readTextTable rules out repeats within a file; this does so across files, where
            // insert would silently replace the earlier row.
            if (all.rows.contains(key)) {
                *error = path + QStringLiteral(": key %1 is defined in another table too").arg(key);
                return std::nullopt;
            }
            all.keys.append(key);
            all.rows.insert(key, table->rows.value(key));
        }
    }
    return all;
}

} // namespace movra::texts_test
