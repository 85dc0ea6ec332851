// Runs the tamaro program and makes the small images it works on.
#ifndef CLITESTSUPPORT_H
#define CLITESTSUPPORT_H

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

    QTemporaryDir dir;
};

#endif
