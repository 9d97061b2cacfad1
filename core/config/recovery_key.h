#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace movra {

// The key the recovery mode's access codes are derived with. Whoever can set it can compute
// the codes, so it is read only from a place of the machine that only an administrator can
// write: on Windows the value AccessCodeKey of HKEY_LOCAL_MACHINE\SOFTWARE\Movra\Quarro\RecoveryMode,
// elsewhere the [recoveryMode] accessCodeKey entry of the system configuration file
// kMachineRecoveryKeyFile, owned by root and writable by nobody else. A build with the test
// overrides also takes MOVRA_RECOVERY_CODE_KEY, then the configuration file
// (MOVRA_CONFIG_FILE, or the user's default configuration file), before that place.
// Empty when none holds a key: then no code is valid. Never logged.
QByteArray loadRecoveryAccessKey(const QProcessEnvironment& environment);

// The system configuration file of a machine outside Windows.
inline constexpr const char* kMachineRecoveryKeyFile = "/etc/xdg/Movra/quarro.ini";

// The key in the machine-wide file `path`, empty when the file is missing or may be written by
// anyone but the administrator (a file an ordinary user could edit is no machine-wide key).
QByteArray recoveryAccessKeyInMachineFile(const QString& path);

} // namespace movra
