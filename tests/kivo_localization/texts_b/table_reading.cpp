/*
 * Turns tab-separated UTF-8 files into rows of unescaped texts and gives up on the whole file at
 * the first line that does not fit. Both readers take the same path: readLines loads the file,
 * checks the header and drops it, then each line is split at its tabs and the text cells go
 * through unescapeCell. A failure returns an empty optional with a message in error, which must
 * point to a string; on success error stays untouched.
 */
#include "tests/kivo_localization/texts_b/table_reading.h"

#include <QFile>

namespace movra::texts_b_test {
namespace {

// A text table may end in the column "written", which marks the texts written for this
// application; its rows may leave that cell out.
const QString kWrittenColumn = QStringLiteral("\twritten");

std::optional<QStringList> readLines(const QString& path, const QString& header, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    // Only line feeds separate lines, so a carriage return would stay in the header and make it
    // differ. An empty file gives one empty line, which is dropped below and leaves no header to
    // accept.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    if (lines.isEmpty() || (lines.first() != header && lines.first() != header + kWrittenColumn)) {
        *error = QStringLiteral("%1: unexpected header").arg(path);
        return std::nullopt;
    }
    lines.removeFirst();
    return lines;
}

} // namespace

std::optional<QString> unescapeCell(const QString& cell)
{
    QString text;
    text.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        if (c != QLatin1Char('\\')) {
            text.append(c);
            continue;
        }
        // Steps onto the character after the backslash, and the loop then moves past it. An
        // escaped backslash followed by n therefore gives a backslash and an n, not a line feed.
        if (++i == cell.size()) {
            return std::nullopt;
        }
        switch (cell.at(i).unicode()) {
        case u'\\': text.append(QLatin1Char('\\')); break;
        case u'n': text.append(QLatin1Char('\n')); break;
        case u'r': text.append(QLatin1Char('\r')); break;
        case u't': text.append(QLatin1Char('\t')); break;
        default: return std::nullopt;
        }
    }
    return text;
}

std::optional<QList<TableRow>> readTextTable(const QString& path, QString* error)
{
    const auto lines = readLines(path, QStringLiteral("key\tde\ten\tes\tfr\tnl"), error);
    if (!lines) {
        return std::nullopt;
    }
    QList<TableRow> rows;
    for (qsizetype n = 0; n < lines->size(); ++n) {
        // Splitting comes before unescaping, so an escaped tab stays inside its cell. Empty cells
        // are kept and hold their column.
        const QStringList cells = lines->at(n).split(QLatin1Char('\t'));
        if (cells.size() != 6 && cells.size() != 7) {
            *error = QStringLiteral("%1:%2: %3 cells instead of 6 or 7").arg(path).arg(n + 2).arg(cells.size());
            return std::nullopt;
        }
        TableRow row{cells.at(0), {}};
        for (std::size_t i = 0; i < row.texts.size(); ++i) {
            const auto text = unescapeCell(cells.at(qsizetype(i) + 1));
            if (!text) {
                *error = QStringLiteral("%1:%2: bad escape").arg(path).arg(n + 2);
                return std::nullopt;
            }
            row.texts[i] = *text;
        }
        rows.append(row);
    }
    return rows;
}

std::optional<QList<QuotedText>> readQuotedTexts(const QString& path, QString* error)
{
    const auto lines = readLines(path, QStringLiteral("key\tlanguage\ttext"), error);
    if (!lines) {
        return std::nullopt;
    }
    QList<QuotedText> quoted;
    for (qsizetype n = 0; n < lines->size(); ++n) {
        const QStringList cells = lines->at(n).split(QLatin1Char('\t'));
        // The cell count is tested first, so cells.at(2) is never out of range. A wrong count and
        // a bad escape share one message.
        const auto text = cells.size() == 3 ? unescapeCell(cells.at(2)) : std::nullopt;
        if (!text) {
            *error = QStringLiteral("%1:%2: malformed line").arg(path).arg(n + 2);
            return std::nullopt;
        }
        quoted.append({cells.at(0), cells.at(1), *text});
    }
    return quoted;
}

} // namespace movra::texts_b_test
