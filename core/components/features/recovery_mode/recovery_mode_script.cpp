#include "core/components/features/recovery_mode/recovery_mode_script.h"

#include <QRegularExpression>

namespace movra {

RecoveryModeScript RecoveryModeScript::fromAsset(const QString& path, QString content)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    QString bare = name;
    bare.remove(QStringLiteral(".ps1"));
    QString title = bare;
    title.replace(QLatin1Char('-'), QLatin1Char(' '));
    const QString label = bare.section(QLatin1Char('-'), 0, 0);
    return RecoveryModeScript{title, label, std::move(content)};
}

std::optional<ScriptCommand> scriptCommandOf(const QString& content)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QStringList pieces = content.split(whiteSpace, Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return std::nullopt;
    }
    QString program = pieces.takeFirst();
    return ScriptCommand{std::move(program), std::move(pieces)};
}

} // namespace movra
