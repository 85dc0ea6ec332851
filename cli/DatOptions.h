// The --dat option of the commands that compare images with DAT files: given
// any number of times, each file read into one DatSet before any image is.
#ifndef DATOPTIONS_H
#define DATOPTIONS_H

#include "DatSet.h"

#include <QString>
#include <QStringList>

class QCommandLineParser;

class DatOptions
{
public:
    // Adds --dat FILE with the command's description of it.
    static void add(QCommandLineParser &parser, const QString &description);
    static bool isSet(const QCommandLineParser &parser);
    // The --dat files, as given.
    static QStringList paths(const QCommandLineParser &parser);
    // Reads every --dat file into *set, in the order given. "-" reads the DAT
    // on standard input, which is read once: "-" as a DAT twice, or as a DAT
    // and one of the images, is refused. On failure returns false with *error
    // set to one line: "--dat: FILE: line 3: ..."; where libcrypto cannot be
    // loaded, no DAT is read and that line says so.
    static bool read(const QCommandLineParser &parser, const QStringList &images, DatSet *set, QString *error);
    // Reads the DAT at path into *set, with the same messages: a regular file,
    // a pipe (a FIFO, or the shell's "<(...)"), read once to its end, or "-".
    static bool readFile(const QString &path, DatSet *set, QString *error);
};

#endif
