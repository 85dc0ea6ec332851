// tamaro-header's "--help" and "--version": read by the parser, answered
// without a window, and run as the real program where there is no display.
#include "WindowCommandLine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Puts "tamaro-header" in front of the words, as argv[0] would be, so the parser reads the given
// words from the second place on; no words leaves the program name alone.
WindowCommandLine read(std::initializer_list<const char *> words)
{
    QList<QByteArray> arguments{QByteArrayLiteral("tamaro-header")};
    for (const char *word : words)
        arguments << QByteArray(word);
    return WindowCommandLine(arguments);
}

} // namespace

TEST(WindowCommandLine, HelpAndVersionAreAnsweredAndEverythingElseStartsTheWindow)
{
    const QString help = WindowCommandLine::helpText();
    // The version answer is version() with one newline after it.
    const QString version = WindowCommandLine::version() + QLatin1Char('\n');
    // Each row gives the words after the program name and the answer expected; an empty QString
    // means no answer, so the window starts.
    const struct
    {
        std::initializer_list<const char *> words;
        QString answer;
    } rows[] = {
        {{"--help"}, help},
        {{"-h"}, help},
        {{"-help"}, help},
        {{"--version"}, version},
        {{"-v"}, version},
        {{"-d", "--version"}, version},
        {{"game.vb", "--help"}, help},
        {{"--version", "--help"}, help},
        // Words the parser does not know do not hide the question.
        {{"-debug", "--help"}, help},
        // The window's own command lines, read as before.
        {{}, QString()},
        {{"game.vb"}, QString()},
        {{"-d", "game.vb"}, QString()},
        {{"-debug"}, QString()},
        {{"-dh"}, QString()},
        {{"-Dv"}, QString()},
        {{"--D"}, QString()},
        {{"--", "--help"}, QString()},
        {{"bad\xff.vb"}, QString()},
    };
    // For each row, the answer must match, and answersAlone() must be true exactly when that
    // answer is non-empty.
    for (const auto &row : rows) {
        const WindowCommandLine commandLine = read(row.words);
        // The words joined with spaces label a failing row; fromLatin1 turns the 0xff byte into a
        // character, so that row can still be printed.
        QStringList shown;
        for (const char *word : row.words)
            shown << QString::fromLatin1(word);
        EXPECT_EQ(commandLine.answer(), row.answer) << shown.join(u' ').toStdString();
        EXPECT_EQ(commandLine.answersAlone(), !row.answer.isEmpty()) << shown.join(u' ').toStdString();
    }
}

TEST(WindowCommandLine, HelpNamesTheProgramItsSwitchAndItsPath)
{
    const QString help = WindowCommandLine::helpText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: tamaro-header [options] [PATH or FOLDER]\n"))) << help.toStdString();
    // The leading "\n  " makes each option start its own line, indented two spaces.
    for (const char *line : {"\n  -h, --help ", "\n  -v, --version ", "\n  -d ", "\n  path "})
        EXPECT_TRUE(help.contains(QLatin1String(line))) << line << "\n" << help.toStdString();
    EXPECT_FALSE(help.contains(QStringLiteral("help-all")));
    // The ^ and $ anchors require the whole version to be "tamaro-header" and three dot-separated
    // numbers, with nothing before or after.
    EXPECT_TRUE(WindowCommandLine::version().contains(
        QRegularExpression(QStringLiteral("^tamaro-header \\d+\\.\\d+\\.\\d+$"))))
        << WindowCommandLine::version().toStdString();
}

// The real program where no display can be reached: the X11 platform, no
// DISPLAY. A window would end the program with Qt's "could not connect".
TEST(WindowCommandLine, ProgramAnswersWithoutADisplay)
{
    // The system environment with DISPLAY and WAYLAND_DISPLAY removed and the xcb platform forced,
    // so any window the program opens has no display to reach.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const struct
    {
        QString word;
        QString out;
    } rows[] = {
        {QStringLiteral("--help"), WindowCommandLine::helpText()},
        {QStringLiteral("--version"), WindowCommandLine::version() + QLatin1Char('\n')},
    };
    // Each word runs the built program at TAMARO_WINDOW_PATH once: a normal exit with status 0,
    // exactly the answer on standard output, and nothing on standard error.
    for (const auto &row : rows) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TAMARO_WINDOW_PATH), {row.word});
        // ASSERT rather than EXPECT, so a run that has not finished within 60000 ms ends the test
        // before its status and output are read.
        ASSERT_TRUE(program.waitForFinished(60000)) << row.word.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << row.word.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << row.word.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(program.readAllStandardOutput()), row.out) << row.word.toStdString();
        EXPECT_EQ(program.readAllStandardError(), QByteArray()) << row.word.toStdString();
    }

    // An output that cannot take the text: status 1, and a line that says so.
    QProcess full;
    full.setProcessEnvironment(environment);
    // Every write to /dev/full fails, so the program's attempt to print the version fails and must
    // be reported on standard error.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(TAMARO_WINDOW_PATH), {QStringLiteral("--version")});
    ASSERT_TRUE(full.waitForFinished(60000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_EQ(full.readAllStandardError(), QByteArray("tamaro-header: standard output could not be written\n"));

    // The window itself: one line and status 1, where Qt would abort.
    for (const QStringList &words : {QStringList{}, QStringList{QStringLiteral("--no-such-option")}}) {
        // Neither no words nor an unknown option is answered alone, so both go on to the window;
        // each must end with status 1 and stderr exactly missingDisplay(environment) in UTF-8 plus
        // a newline.
        QProcess window;
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(TAMARO_WINDOW_PATH), words);
        ASSERT_TRUE(window.waitForFinished(60000)) << words.join(u' ').toStdString();
        EXPECT_EQ(window.exitStatus(), QProcess::NormalExit) << words.join(u' ').toStdString();
        EXPECT_EQ(window.exitCode(), 1) << words.join(u' ').toStdString();
        EXPECT_EQ(window.readAllStandardError(),
                  WindowCommandLine::missingDisplay(environment).toUtf8() + '\n')
            << words.join(u' ').toStdString();
    }
}

TEST(WindowCommandLine, MissingDisplayOnTheX11PlatformAlone)
{
    // An empty string in a row means that variable is left unset; the display counts as missing
    // only for an unset or "xcb" platform with neither DISPLAY nor WAYLAND_DISPLAY set.
    const struct
    {
        const char *platform;
        const char *display;
        const char *wayland;
        bool missing;
    } rows[] = {
        {"", "", "", true},          {"xcb", "", "", true},       {"", ":0", "", false},
        {"xcb", ":1", "", false},    {"", "", "wayland-0", false}, {"offscreen", "", "", false},
        {"wayland", "", "", false},  {"eglfs", "", "", false},
    };
    for (const auto &row : rows) {
        QProcessEnvironment environment;
        // Inserts only non-empty values, so a "" cell leaves the variable absent rather than set
        // to an empty string.
        const auto set = [&environment](const char *name, const char *value) {
            if (*value)
                environment.insert(QLatin1String(name), QLatin1String(value));
        };
        set("QT_QPA_PLATFORM", row.platform);
        set("DISPLAY", row.display);
        set("WAYLAND_DISPLAY", row.wayland);
        const QString message = WindowCommandLine::missingDisplay(environment);
        EXPECT_EQ(!message.isEmpty(), row.missing) << row.platform << "|" << row.display << "|" << row.wayland;
    }
    // An environment with nothing set gives the whole message, which is checked word for word.
    QProcessEnvironment none;
    EXPECT_EQ(WindowCommandLine::missingDisplay(none),
              QStringLiteral("tamaro-header: no display to show the window on (DISPLAY is not set); "
                             "tamaro works without one"));
}
