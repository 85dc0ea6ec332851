// The program's command line: the switch that turns on developer mode (the
// checksum panel) and the path of a file to open.
#ifndef DEVELOPERMODE_H
#define DEVELOPERMODE_H

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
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
// the path is "game.vb", and "-dgame.vb" is the switch alone. A "--" before the
// path ends the options: in "-- -d.vb" and "-d -- --help" the path is "-d.vb"
// and "--help". A relative path is
// made absolute against the current folder, so the recent list names the file
// wherever the program starts next; otherwise the path stays as given. Empty
// when the command line names no file.
QString commandLinePath(const QStringList &argumentsWithProgram);

// The same from the arguments as the system passed them, as bytes. A name whose
// bytes do not come back from the text the program keeps of it (QFile::decodeName,
// then QFile::encodeName; a name that is not UTF-8, whose bytes Qt turns into
// U+FFFD) would name another file: it is refused. The path is then empty, and
// refused (when given) receives the name as readableFileName shows it.
QString commandLinePath(const QList<QByteArray> &argumentsWithProgram, QString *refused);

// A file name's bytes as text: UTF-8 characters as themselves, every other
// byte, and every control character, as "\xHH" in lower-case hex.
QString readableFileName(QByteArrayView name);

#endif
