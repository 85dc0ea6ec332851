// The --dat option of the commands that compare images with DAT files: given
// any number of times, each file read into one DatSet before any image is.
#ifndef DATOPTIONS_H
#define DATOPTIONS_H

#include "DatSet.h"

#include <QString>

class QCommandLineParser;

class DatOptions
{
public:
    // Adds --dat FILE with the command's description of it.
    static void add(QCommandLineParser &parser, const QString &description);
    static bool isSet(const QCommandLineParser &parser);
    // Reads every --dat file into *set, in the order given. On failure
    // returns false with *error set to one line: "--dat: FILE: line 3: ...".
    static bool read(const QCommandLineParser &parser, DatSet *set, QString *error);
    // Reads the file at path into *set, with the same messages.
    static bool readFile(const QString &path, DatSet *set, QString *error);
};

#endif
