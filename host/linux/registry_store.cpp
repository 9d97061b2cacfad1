/*
 * Turns registry export text into a two-level hash, from key id to lower-cased value name to
 * value, and answers lookups from it. Load reads a file and hands its text to Parse; ReadDword and
 * KeyExists then query the result. Parse and both queries build their ids through KeyId, so a
 * change to the folding there reaches stored and requested keys alike. The store is a snapshot:
 * later edits to the file show only after another Load.
 */
#include "host/linux/registry_store.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

namespace movra::host {

namespace {

// Any other root gives nullopt, which makes Parse skip that whole section.
std::optional<RegistryRoot> RootNamed(const QString& name)
{
    const QString upper = name.toUpper();
    if (upper == QLatin1String("HKEY_CURRENT_USER") || upper == QLatin1String("HKCU")) {
        return RegistryRoot::CurrentUser;
    }
    if (upper == QLatin1String("HKEY_LOCAL_MACHINE") || upper == QLatin1String("HKLM")) {
        return RegistryRoot::LocalMachine;
    }
    return std::nullopt;
}

// "dword:" followed by exactly eight hexadecimal digits.
std::optional<std::uint32_t> ParseDword(const QString& data)
{
    static const QLatin1String prefix("dword:");
    if (!data.startsWith(prefix, Qt::CaseInsensitive) || data.size() != prefix.size() + 8) {
        return std::nullopt;
    }
    bool ok = false;
    const QString digits = data.mid(prefix.size());
    // The digits are checked first because toUInt in base 16 also takes a "0x" prefix, so
    // "0x00001f" would pass as eight characters. isDigit lets digits outside ASCII through, so ok
    // is still needed.
    for (const QChar c : digits) {
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) {
            return std::nullopt;
        }
    }
    const std::uint32_t value = digits.toUInt(&ok, 16);
    return ok ? std::optional<std::uint32_t>(value) : std::nullopt;
}

QString NormalisedKey(QString key)
{
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.endsWith(QLatin1Char('\\'))) {
        key.chop(1);
    }
    return key.toLower();
}

} // namespace

// The prefix keeps an id from ever being empty, even for a bare root ("hkcu\"), and Parse relies
// on that to let an empty id mean "no key".
QString RegistryStore::KeyId(RegistryRoot root, const QString& key)
{
    return (root == RegistryRoot::CurrentUser ? QStringLiteral("hkcu\\") : QStringLiteral("hklm\\")) +
           NormalisedKey(key);
}

RegistryStore RegistryStore::Parse(const QString& text)
{
    RegistryStore store;
    QString currentKey; // empty: outside any (valid) key
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString path = line.mid(1, line.size() - 2);
            const qsizetype separator = path.indexOf(QLatin1Char('\\'));
            const std::optional<RegistryRoot> root = RootNamed(separator < 0 ? path : path.left(separator));
            // An unknown root clears the current key, so the values below it are dropped instead
            // of landing in the previous section.
            currentKey = root ? KeyId(*root, separator < 0 ? QString() : path.mid(separator + 1)) : QString();
            if (!currentKey.isEmpty()) {
                // The bare lookup inserts the key, so a section without values still exists for
                // KeyExists; a repeated section adds to the first.
                store.m_keys[currentKey];
            }
            continue;
        }
        if (currentKey.isEmpty() || !line.startsWith(QLatin1Char('"'))) {
            continue;
        }
        const qsizetype closing = line.indexOf(QLatin1Char('"'), 1);
        if (closing < 0 || closing + 1 >= line.size() || line.at(closing + 1) != QLatin1Char('=')) {
            continue;
        }
        const QString name = line.mid(1, closing - 1).toLower();
        // For "A"=dword:0000001f, closing is 2 and the data starts at index 4, giving 31. A later
        // duplicate wins, even when it isn't a dword and so hides an earlier number.
        store.m_keys[currentKey][name] = Value{ParseDword(line.mid(closing + 2).trimmed())};
    }
    return store;
}

RegistryStore RegistryStore::Load(const QString& path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return Parse(QString::fromUtf8(file.readAll()));
}

QString RegistryStore::DefaultPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/movra-quarro/registry.reg");
}

std::optional<std::uint32_t> RegistryStore::ReadDword(RegistryRoot root, const QString& key,
                                                      const QString& valueName) const
{
    const auto keyIt = m_keys.constFind(KeyId(root, key));
    if (keyIt == m_keys.constEnd()) {
        return std::nullopt;
    }
    const auto valueIt = keyIt->constFind(valueName.toLower());
    if (valueIt == keyIt->constEnd()) {
        return std::nullopt;
    }
    return valueIt->dword;
}

// Parents aren't implied: a section for Software\A doesn't make Software exist.
bool RegistryStore::KeyExists(RegistryRoot root, const QString& key) const
{
    return m_keys.contains(KeyId(root, key));
}

} // namespace movra::host
