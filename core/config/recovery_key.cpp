/*
 * Looks up the recovery key by trying sources in order and returning the first non-empty one, or
 * an empty array if there is none. Builds with MOVRA_TEST_OVERRIDES try an environment variable
 * and a configuration file first. The last source is machineKey, which reads the registry on
 * Windows and a permission-checked ini file elsewhere.
 */
#include "core/config/recovery_key.h"

#include "core/config/config_util.h"

#include <QFileInfo>
#include <QSettings>

namespace movra {

namespace {

const QString kKeyEntry = QStringLiteral("recoveryMode/accessCodeKey");

QByteArray keyInIniFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return {};
    }
    const QSettings file(path, QSettings::IniFormat);
    return file.value(kKeyEntry).toString().toUtf8();
}

QByteArray machineKey()
{
#ifdef Q_OS_WIN
    // HKEY_LOCAL_MACHINE\SOFTWARE is written only by administrators; the 64-bit view, whatever
    // the program's own bitness.
    const QSettings machine(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Movra\\Quarro"), QSettings::Registry64Format);
    return machine.value(QStringLiteral("RecoveryMode/AccessCodeKey")).toString().toUtf8();
#else
    return recoveryAccessKeyInMachineFile(QString::fromLatin1(kMachineRecoveryKeyFile));
#endif
}

} // namespace

QByteArray recoveryAccessKeyInMachineFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return {};
    }
    // The folder is checked too, because whoever can write to it can replace the file, whatever
    // the file's own permissions.
    const QFileInfo folder(info.absolutePath());
    const auto othersMayWrite = [](const QFileInfo& entry) {
        // Id 0 is root. Another owner is enough to refuse the entry, since an owner can change its
        // permissions.
        return entry.ownerId() != 0 || entry.permission(QFileDevice::WriteGroup) ||
               entry.permission(QFileDevice::WriteOther);
    };
    if (othersMayWrite(info) || othersMayWrite(folder)) {
        return {};
    }
    return keyInIniFile(path);
}

QByteArray loadRecoveryAccessKey(const QProcessEnvironment& environment)
{
#ifdef MOVRA_TEST_OVERRIDES
    const QString fromEnvironment = environment.value(QStringLiteral("MOVRA_RECOVERY_CODE_KEY"));
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment.toUtf8();
    }
    const QByteArray fromFile =
        keyInIniFile(environment.value(QStringLiteral("MOVRA_CONFIG_FILE"), ConfigSecrets::defaultConfigFilePath()));
    if (!fromFile.isEmpty()) {
        return fromFile;
    }
#else
    Q_UNUSED(environment)
#endif
    return machineKey();
}

} // namespace movra
