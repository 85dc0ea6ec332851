// Runs the tamaro program and makes the small images it works on.
#ifndef CLITESTSUPPORT_H
#define CLITESTSUPPORT_H

#include "RomImageBuilder.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    QString outText() const { return QString::fromUtf8(out); }
    QString errText() const { return QString::fromUtf8(err); }
    // Standard output as the JSON array of --json; empty when it is not one.
    QJsonArray json() const;
};

// Runs the program just built with these arguments (after its name).
CliResult runTamaro(const QStringList &arguments, const QString &program = QStringLiteral(TAMARO_CLI_PATH));

// Runs the program as runTamaro does, but as the user nobody when the tests
// run as root (root reads any file, so a refusal would never show). nobody
// runs a copy of the program and its library in folder, which is made
// searchable by others: a build tree in root's own home is out of nobody's
// reach. The files the arguments name must be within it.
CliResult runTamaroUnprivileged(const QStringList &arguments, const QString &folder);

// Runs the program with arguments given as bytes, which need not be UTF-8
// (QProcess would hand them over as UTF-8 text), after the shell words in
// redirect ("> /dev/full", ">&-"), if any.
CliResult runTamaroBytes(const QList<QByteArray> &arguments, const QString &redirect = QString());

// Runs it with input on its standard input (closed after it); with
// outputFile, standard output goes to that file (a terminal's device, say).
CliResult runTamaroWithInput(const QStringList &arguments, const QByteArray &input,
                             const QString &outputFile = QString());

// An image of size bytes (at least 545) filled with fill, whose header holds
// title, maker, ROM ID and version; the reserved bytes are zero.
QByteArray makeImage(int size, const QByteArray &title = "GAME", const QByteArray &maker = "EB",
                     const QByteArray &romId = "VGME", int version = 3, char fill = '\xAA');

// A folder of files for one test.
class CliTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &bytes);
    QByteArray read(const QString &path);
    QString path(const QString &name) const { return dir.filePath(name); }
    // The bytes that name the file called name (bytes of any value) in the folder.
    QByteArray nativePath(const QByteArray &name) const;
    // Writes a file whose name is those bytes.
    QByteArray writeNative(const QByteArray &name, const QByteArray &bytes);
    // The file's bytes; empty when it cannot be read.
    static QByteArray readNative(const QByteArray &nativePath);

    QTemporaryDir dir;
};

#endif
