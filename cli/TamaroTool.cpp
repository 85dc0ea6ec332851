/*
 * Runs the command-line tool: it holds the commands in a fixed order, picks one by the first word,
 * builds a parser with that command's options, checks the arguments, calls prepare() and then
 * run() with a HeaderDocument context. The order is parse, help, file checks, prepare(), progress
 * start, run(), and each path that writes help or ends a run goes through finish(), which makes a
 * failed write to standard output status 1. Usage errors return status 2 before anything is done.
 */
#include "TamaroTool.h"

#include "CartsCommand.h"
#include "ChecksumCommand.h"
#include "HeaderDocument.h"
#include "InfoCommand.h"
#include "LintCommand.h"
#include "Output.h"
#include "PadCommand.h"
#include "PatchCommand.h"
#include "RenameCommand.h"
#include "PipedImage.h"
#include "SetCommand.h"
#include "SnippetCommand.h"
#include "TrimCommand.h"
#include "VerifyCommand.h"

#include <QCommandLineParser>

namespace {

// Shared by the general help and every command's help.
const QString exitStatusText = QStringLiteral(
    "Exit status:\n"
    "  0  every file was handled\n"
    "  1  at least one file failed; the others were still handled\n"
    "  2  the command line was wrong; nothing was done\n"
    "  3  lint found warnings and -Werror was given\n"
    "  4  a check found differences: verify or rename (an image matched no entry,\n"
    "     or an entry is missing), set --check (a field differs)\n");

} // namespace

TamaroTool::TamaroTool()
{
    // The order added is the order the help lists the commands in.
    m_commands.push_back(std::make_unique<InfoCommand>());
    m_commands.push_back(std::make_unique<SetCommand>());
    m_commands.push_back(std::make_unique<ChecksumCommand>());
    m_commands.push_back(std::make_unique<SnippetCommand>());
    m_commands.push_back(std::make_unique<LintCommand>());
    m_commands.push_back(std::make_unique<PadCommand>());
    m_commands.push_back(std::make_unique<TrimCommand>());
    m_commands.push_back(std::make_unique<VerifyCommand>());
    m_commands.push_back(std::make_unique<RenameCommand>());
    m_commands.push_back(std::make_unique<PatchCommand>());
    m_commands.push_back(std::make_unique<CartsCommand>());
}

TamaroTool::~TamaroTool() = default;

// A linear scan by name; nullptr for an unknown command.
Command *TamaroTool::find(const QString &name) const
{
    for (const auto &command : m_commands) {
        if (command->name() == name)
            return command.get();
    }
    return nullptr;
}

QString TamaroTool::helpText() const
{
    QString text = QStringLiteral("Usage: tamaro COMMAND [options] ROM...\n"
                                  "\n"
                                  "Reads, checks and changes the header of Virtual Boy ROM images.\n"
                                  "\n"
                                  "Commands:\n");
    for (const auto &command : m_commands)
        text += QStringLiteral("  %1%2\n").arg(command->name(), -10).arg(command->summary());
    text += QStringLiteral("\n"
                           "\"tamaro COMMAND --help\" describes a command and its options;\n"
                           "\"tamaro --version\" prints the version.\n"
                           "Data goes to standard output, messages to standard error.\n"
                           "\n")
            + exitStatusText;
    return text;
}

int TamaroTool::run(const QStringList &arguments, RomLibrary &library, Output &output)
{
    // The program name is dropped; the first word left is the command.
    const QStringList words = arguments.mid(1);
    if (words.isEmpty()) {
        output.message(QStringLiteral("no command given; \"tamaro --help\" lists the commands"));
        return ExitUsage;
    }
    const QString &first = words.first();
    // --help and --version count only as the first word; after a command, --help is that command's
    // option.
    if (first == u"--help" || first == u"-h")
        return writeHelp(helpText(), output);
    if (first == u"--version")
        return writeHelp(QStringLiteral("tamaro %1\n").arg(QLatin1String(TAMARO_VERSION)), output);
    Command *command = find(first);
    if (!command) {
        output.message(QStringLiteral("unknown command \"%1\"; \"tamaro --help\" lists the commands").arg(first));
        return ExitUsage;
    }

    QCommandLineParser parser;
    // "-Werror" and "-o" are options of their own, never bundles of letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and the exit statuses."));
    parser.addOption(help);
    // Only commands that take images register the positional argument, which also puts it in their
    // help.
    if (command->takesImages())
        parser.addPositionalArgument(command->arguments(), command->argumentsHelp());
    command->addOptions(parser);
    const QString prefix = command->name() + QStringLiteral(": ");
    // The program name goes first and the command word is left out, so the command word is not
    // taken as a file.
    if (!parser.parse(QStringList{arguments.value(0)} + words.mid(1))) {
        output.message(prefix + parseErrorText(parser, words, *command));
        return ExitUsage;
    }
    if (parser.isSet(help)) {
        // The parser's own usage line names the program file only.
        QString options = parser.helpText();
        // The parser's first line, its usage line, is cut off and the rest passed to the command's
        // optionsHelp().
        options = command->optionsHelp(options.mid(options.indexOf(QLatin1Char('\n')) + 1));
        const QString usage = QStringLiteral("Usage: tamaro %1 [options]").arg(command->name())
                              + (command->arguments().isEmpty() ? QString() : QLatin1Char(' ') + command->arguments());
        return writeHelp(usage + QLatin1Char('\n')
                             + command->summary() + QLatin1Char('\n') + options + QLatin1Char('\n')
                             + (command->details().isEmpty() ? QString() : command->details() + QLatin1Char('\n'))
                             + exitStatusText,
                         output);
    }
    const QStringList files = parser.positionalArguments();
    // A command that takes no images refuses any positional argument.
    if (!command->takesImages() && !files.isEmpty()) {
        output.message(prefix + QStringLiteral("takes no ROM image"));
        return ExitUsage;
    }
    if (files.isEmpty() && command->takesImages()) {
        output.message(prefix + command->missingFilesText());
        return ExitUsage;
    }
    if (files.count(PipedImage::StreamName.toString()) > 1) {
        output.message(prefix + QStringLiteral("\"-\" (standard input) can be given once"));
        return ExitUsage;
    }
    QString error;
    if (!command->prepare(parser, files, &error)) {
        output.message(prefix + error);
        return ExitUsage;
    }

    HeaderDocument document(library);
    CommandContext context{document, output};
    // The progress timer starts just before run(), so its delay counts from the command's work and
    // not from parsing.
    output.progress().start();
    const int status = command->run(files, context);
    return finish(status, prefix, output);
}

int TamaroTool::writeHelp(const QString &text, Output &output)
{
    output.write(text);
    return finish(ExitOk, QString(), output);
}

int TamaroTool::finish(int status, const QString &prefix, Output &output)
{
    // A failed write to standard output makes status 1 even when the command succeeded; the
    // message is given only if Output has not told it already.
    if (!output.finish()) {
        if (!output.writeFailureTold())
            output.message(prefix + QStringLiteral("standard output could not be written"));
        return ExitFileFailed;
    }
    return status;
}

QString TamaroTool::parseErrorText(const QCommandLineParser &parser, const QStringList &words, const Command &command)
{
    const QString help = QStringLiteral("; \"tamaro %1 --help\" lists the options").arg(command.name());
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        // The option as it was typed: the parser keeps only its name.
        const QString &name = unknown.first();
        // "--name" is used when no word matches.
        QString typed = QStringLiteral("--") + name;
        for (const QString &word : words) {
            // Both forms are tried because single-dash words parse as long options; "-Wfoo=1"
            // gives "-Wfoo".
            for (const QString &dashes : {QStringLiteral("-"), QStringLiteral("--")}) {
                if (word == dashes + name || word.startsWith(dashes + name + QLatin1Char('=')))
                    typed = dashes + name;
            }
        }
        const QString text = command.unknownOptionText(typed);
        // A command may give its own text for the option; an empty text means the general message.
        return text.isEmpty() ? QStringLiteral("unknown option '%1'").arg(typed) + help : text;
    }
    // The parser's other texts ("Missing value after '--title'.") in the
    // program's own form.
    QString text = parser.errorText();
    // "Missing value after '--title'." becomes "missing value after '--title'" followed by the
    // help hint.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text + help;
}
