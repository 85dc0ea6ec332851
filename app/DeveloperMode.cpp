/*
 * Reads the command line: whether it starts with the developer switch, and which argument is the
 * file to open.
 */
#include "DeveloperMode.h"

#include <QDir>

QString commandLineArguments(const QStringList &argumentsWithProgram)
{
    return argumentsWithProgram.mid(1).join(QLatin1Char(' '));
}

bool isDeveloperMode(const QString &arguments)
{
    return arguments.left(2).toUpper() == QLatin1StringView("-D");
}

QString commandLinePath(const QStringList &argumentsWithProgram)
{
    // With the switch the path is entry 2 (program, switch, path); value gives an empty string
    // past the end.
    const qsizetype at = isDeveloperMode(commandLineArguments(argumentsWithProgram)) ? 2 : 1;
    const QString path = argumentsWithProgram.value(at);
    if (path.isEmpty())
        return path;
    return QDir::current().absoluteFilePath(path);
}
