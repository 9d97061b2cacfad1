#pragma once

#include "host/platform/platform.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace movra::host {

// The settings registry of this platform: a small text file in the registry's export format,
//
//   [HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize]
//   "AppsUseLightTheme"=dword:00000000
//
// Key and value names compare case-insensitively.  Values of any type other than dword (strings,
// binary, malformed numbers) are kept but read as absent through ReadDword.
class RegistryStore
{
public:
    static RegistryStore Parse(const QString& text);
    // A missing or unreadable file is an empty registry.
    static RegistryStore Load(const QString& path);
    // $XDG_CONFIG_HOME/movra-quarro/registry.reg
    static QString DefaultPath();

    std::optional<std::uint32_t> ReadDword(RegistryRoot root, const QString& key, const QString& valueName) const;
    bool KeyExists(RegistryRoot root, const QString& key) const;

private:
    struct Value
    {
        std::optional<std::uint32_t> dword;
    };
    static QString KeyId(RegistryRoot root, const QString& key);

    QHash<QString, QHash<QString, Value>> m_keys;
};

} // namespace movra::host
