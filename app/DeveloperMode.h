// The command-line switch that turns on developer mode (the checksum panel).
#ifndef DEVELOPERMODE_H
#define DEVELOPERMODE_H

#include <QString>
#include <QStringList>

// The program's arguments after its own name, joined by single spaces.
QString commandLineArguments(const QStringList &argumentsWithProgram);

// Developer mode is on when the first two characters of the arguments, in upper
// case, are "-D": "-D", "-d", "-Dx" and "-debug" switch it on; "", "/D" and "D" do not.
bool isDeveloperMode(const QString &arguments);

#endif
