#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace movra {

// A maintenance function shipped among the application's assets: its title, the label of its
// button and its text, a command line (program and arguments separated by blanks).
struct RecoveryModeScript
{
    QString title;
    QString label;
    QString content;

    // The script of the asset at `path` ("assets/scripts/Restart-Box-Service.ps1"): the title
    // is the file name without ".ps1" with every "-" a blank, the label the part of that name
    // before its first "-".
    static RecoveryModeScript fromAsset(const QString& path, QString content);

    bool operator==(const RecoveryModeScript&) const = default;
};

// The program and its arguments of a script's command line.
struct ScriptCommand
{
    QString program;
    QStringList arguments;
    bool operator==(const ScriptCommand&) const = default;
};

// Splits at white space (blanks, tabs, line ends; runs of them count once); none for a text
// without any word.
std::optional<ScriptCommand> scriptCommandOf(const QString& content);

} // namespace movra
