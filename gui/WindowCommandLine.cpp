#include "WindowCommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

namespace {

const QString programName = QStringLiteral("tamaro-header");

// The options and the argument the window takes. Single-dash words are whole
// options ("-debug" is one unknown word, as developer mode reads it, never
// "-d -e -b -u -g"); the parser is used for reading and for the help text
// alone: what it does not know is left to the window.
struct WindowOptions
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Shows this help and exits.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Shows the version and exits.")};
    QCommandLineOption developer{QStringList{QStringLiteral("d")},
                                 QStringLiteral("Developer mode: the window shows the checksum panel "
                                                "(any first argument starting with -d or -D).")};

    WindowOptions()
    {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral("Views and edits the header of Virtual Boy ROM images (*.vb)."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(developer);
        parser.addPositionalArgument(QStringLiteral("path"),
                                     QStringLiteral("An image to open once the window shows, or a folder "
                                                    "to open in the collection window."),
                                     QStringLiteral("[PATH or FOLDER]"));
    }
};

QStringList decoded(const QList<QByteArray> &arguments)
{
    QStringList texts;
    for (const QByteArray &argument : arguments)
        texts << QFile::decodeName(argument);
    return texts;
}

} // namespace

WindowCommandLine::WindowCommandLine(const QList<QByteArray> &argumentsWithProgram)
    : WindowCommandLine(decoded(argumentsWithProgram))
{
}

WindowCommandLine::WindowCommandLine(const QStringList &argumentsWithProgram)
{
    if (argumentsWithProgram.size() < 2)
        return;
    WindowOptions options;
    // The result is not asked for: an unknown word is the window's to read.
    options.parser.parse(argumentsWithProgram);
    if (options.parser.isSet(options.help))
        m_answer = helpText();
    else if (options.parser.isSet(options.version))
        m_answer = version() + QLatin1Char('\n');
}

int WindowCommandLine::printAnswer(std::FILE *out, std::FILE *err) const
{
    const QByteArray bytes = m_answer.toLocal8Bit();
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out) == size_t(bytes.size());
    if (written && std::fflush(out) == 0)
        return 0;
    std::fprintf(err, "%s: standard output could not be written\n", qPrintable(programName));
    return 1;
}

QString WindowCommandLine::missingDisplay(const QProcessEnvironment &environment)
{
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty() && platform != QLatin1StringView("xcb"))
        return QString();
    if (!environment.value(QStringLiteral("DISPLAY")).isEmpty()
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
        return QString();
    return programName
           + QStringLiteral(": no display to show the window on (DISPLAY is not set); "
                            "tamaro works without one");
}

QString WindowCommandLine::helpText()
{
    WindowOptions options;
    QString text = options.parser.helpText();
    // Without an application object the parser has no name for the program.
    text.replace(QStringLiteral("<executable_name>"), programName);
    return text;
}

QString WindowCommandLine::version()
{
    return programName + QLatin1Char(' ') + QLatin1String(TAMARO_VERSION);
}
