#include "DeveloperMode.h"

QString commandLineArguments(const QStringList &argumentsWithProgram)
{
    return argumentsWithProgram.mid(1).join(QLatin1Char(' '));
}

bool isDeveloperMode(const QString &arguments)
{
    return arguments.left(2).toUpper() == QLatin1StringView("-D");
}
