#pragma once

// The names the application's settings are kept under (QSettings: the registry key
// HKEY_CURRENT_USER\Software\Movra\Movra Quarro on Windows, ~/.config/Movra/Movra Quarro.conf on
// Linux). Without them Qt has no place for the settings: every write fails and every read finds
// nothing, so they are set before anything reads a setting.
#include <QCoreApplication>
#include <QString>

namespace movra {

inline const char* const kOrganizationName = "Movra";
inline const char* const kApplicationName = "Movra Quarro";

// The host sets them before anything else; the application library sets them again when it
// starts, for a host that did not (the tests' own).
inline void applyApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
}

} // namespace movra
