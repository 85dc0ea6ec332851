// The tamaro program: picks the command named first on the command line,
// parses its options with one parser, and runs it over the images.
#ifndef TAMAROTOOL_H
#define TAMAROTOOL_H

#include "Command.h"

#include <QStringList>

#include <memory>
#include <vector>

class Output;
class QCommandLineParser;
class RomLibrary;

class TamaroTool
{
public:
    TamaroTool();
    ~TamaroTool();

    // Runs the command line (the program's name first) and returns the exit
    // status. Help goes to standard output, problems to standard error.
    int run(const QStringList &arguments, RomLibrary &library, Output &output);

    // The text of "tamaro --help".
    QString helpText() const;

private:
    Command *find(const QString &name) const;
    // Writes the text of --help or --version; status 1 when it cannot be written.
    static int writeHelp(const QString &text, Output &output);
    // Flushes the output: status, or 1 when standard output could not be
    // written, with a message unless the failure was told already.
    static int finish(int status, const QString &prefix, Output &output);
    // The parser's error as the program's one line, with where to find help.
    static QString parseErrorText(const QCommandLineParser &parser, const QStringList &words, const Command &command);

    std::vector<std::unique_ptr<Command>> m_commands;
};

#endif
