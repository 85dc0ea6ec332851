#include "DeveloperMode.h"

QString CommandLineArguments(const QStringList &argumentsWithProgram)
{
    return argumentsWithProgram.mid(1).join(QLatin1Char(' '));
}

bool IsDeveloperMode(const QString &arguments)
{
    return arguments.left(2).toUpper() == QLatin1StringView("-D");
}
