// tamaro: the header tool for build pipelines and collections.
#include "FileName.h"
#include "FileSizeLimitSignal.h"
#include "Output.h"
#include "PipedImage.h"
#include "RomLibrary.h"
#include "TamaroTool.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    // A pipe closed by its reader fails the write, told as a full disk is,
    // rather than ending the program without a word.
    std::signal(SIGPIPE, SIG_IGN);
    Output::occupyClosedStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamaro"));

    PipedImage::useBinaryStandardStreams();
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    Output output(out, err, Progress::standardErrorIsTerminal());
    RomLibrary library;
    return TamaroTool().run(FileName::commandLine(argc, argv), library, output);
}
