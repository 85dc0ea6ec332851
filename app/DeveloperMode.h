// The program's command line: the switch that turns on developer mode (the
// checksum panel) and the path of a file to open.
#ifndef DEVELOPERMODE_H
#define DEVELOPERMODE_H

#include <QString>
#include <QStringList>

// The program's arguments after its own name, joined by single spaces.
QString commandLineArguments(const QStringList &argumentsWithProgram);

// Developer mode is on when the first two characters of the arguments, in upper
// case, are "-D": "-D", "-d", "-Dx" and "-debug" switch it on; "", "/D" and "D" do not.
bool isDeveloperMode(const QString &arguments);

// The file named on the command line "tamaro-header [-d] [PATH]": the first
// argument after the program's name that is not the developer switch. The
// switch follows isDeveloperMode over the whole command line, so in "-d game.vb"
// the path is "game.vb", and "-dgame.vb" is the switch alone. A relative path is
// made absolute against the current folder, so the recent list names the file
// wherever the program starts next; otherwise the path stays as given. Empty
// when the command line names no file.
QString commandLinePath(const QStringList &argumentsWithProgram);

#endif
