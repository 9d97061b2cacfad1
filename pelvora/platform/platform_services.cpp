/*
 * Answers whether this PC is a box by looking for one key in a registry text file, and sizes the
 * window by the answer. The reader compares whole key names in lower case, so the case of letters
 * in the file or the question doesn't matter.
 */
#include "pelvora/platform/platform_services.h"

#include "core/common/logging/log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace movra {

namespace {

QString rootName(RegistryRoot root)
{
    return root == RegistryRoot::localMachine ? QStringLiteral("hkey_local_machine")
                                              : QStringLiteral("hkey_current_user");
}

} // namespace

RegFileRegistryReader::RegFileRegistryReader(QString path) : m_path(std::move(path)) {}

QString RegFileRegistryReader::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) {
        base = QDir::homePath() + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/movra-quarro/registry.reg");
}

// Collects the bracketed key lines; value lines are passed over. "[HKEY_LOCAL_MACHINE\Software\A]"
// becomes "hkey_local_machine\software\a". An empty "[]" is too short to count, and "[-" marks a
// key to be deleted in this format, so it is not listed.
QStringList RegFileRegistryReader::keysOf(const QString& text)
{
    QStringList keys;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.size() > 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) &&
            !line.startsWith(QLatin1String("[-"))) {
            keys.append(line.mid(1, line.size() - 2).trimmed().toLower());
        }
    }
    return keys;
}

bool RegFileRegistryReader::keyOpens(RegistryRoot root, const QString& key) const
{
    QFile file(m_path);
    // A file above 4 MiB is treated like one that can't be opened.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 4 * 1024 * 1024) {
        return false;
    }
    const QString wanted = rootName(root) + QLatin1Char('\\') + key.toLower();
    // Only an exact name matches: a listed subkey doesn't make its parent open.
    return keysOf(QString::fromUtf8(file.readAll())).contains(wanted);
}

CheckPlatformDependencies::CheckPlatformDependencies(std::shared_ptr<const RegistryReader> registry)
    : m_registry(std::move(registry))
{
}

bool CheckPlatformDependencies::isDeviceATavrinBox() const
{
    const QString key = QString::fromLatin1(kBoxKey);
    // A null reader counts as no box, so the window is then maximised.
    if (!m_registry || !m_registry->keyOpens(RegistryRoot::localMachine, key)) {
        return false;
    }
    logDebug(QStringLiteral("key: HKEY_LOCAL_MACHINE\\") + key);
    return true;
}

void WindowSizeManager::resizeWindow(WindowControls& window, const CheckPlatformDependencies& platform)
{
    window.show();
    window.focus();
    if (platform.isDeviceATavrinBox()) {
        window.setFullScreen(true);
    } else {
        window.maximize();
    }
}

} // namespace movra
