#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// Reads the text tables the way their format defines them, independently of the generator,
// so that the tests compare the compiled catalogue with its source.
namespace movra::test {

struct TableRow
{
    QString key;
    std::array<QString, 5> texts; // de, en, es, fr, nl
};

inline QString unescapeCell(const QString& cell)
{
    QString out;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (cell[i] == u'\\' && i + 1 < cell.size()) {
            const QChar n = cell[++i];
            out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u't' ? QChar(u'\t') : n;
        } else {
            out += cell[i];
        }
    }
    return out;
}

inline std::vector<TableRow> readTable(const QString& path)
{
    QFile file(path);
    std::vector<TableRow> rows;
    if (!file.open(QIODevice::ReadOnly)) {
        return rows;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty()) {
            continue;
        }
        const QStringList cells = lines[i].split(u'\t');
        TableRow row{cells.value(0), {}};
        for (std::size_t l = 0; l < 5; ++l) {
            row.texts[l] = unescapeCell(cells.value(qsizetype(l) + 1));
        }
        rows.push_back(row);
    }
    return rows;
}

inline const std::array<QString, 5>& languages()
{
    static const std::array<QString, 5> codes{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                              QStringLiteral("fr"), QStringLiteral("nl")};
    return codes;
}

} // namespace movra::test
