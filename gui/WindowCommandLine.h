// What tamaro-header's command line asks before any window is made: "--help"
// or "--version" is answered on standard output, and the program ends without
// a window or a display; any other command line starts the window, which
// reads it as before (DeveloperMode: "tamaro-header [-d] [PATH]").
#ifndef WINDOWCOMMANDLINE_H
#define WINDOWCOMMANDLINE_H

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>

class WindowCommandLine
{
public:
    // The arguments as the system passed them, the program's name first.
    explicit WindowCommandLine(const QList<QByteArray> &argumentsWithProgram);
    explicit WindowCommandLine(const QStringList &argumentsWithProgram);

    // True when "-h"/"--help" or "-v"/"--version" stands anywhere before a
    // "--": the program prints answer() and ends. Words the parser does not
    // know ("-debug", "-Dx", a file name) leave the rest to the window.
    bool answersAlone() const { return !m_answer.isEmpty(); }
    // The help text (when both are asked) or "tamaro-header VERSION"; empty
    // when the window starts.
    QString answer() const { return m_answer; }

    // Writes answer() to out: the program's exit status, 0, or 1 when the text
    // cannot be written (a closed or full output), which is then said in one
    // line on err.
    int printAnswer(std::FILE *out, std::FILE *err) const;

    // Why the window cannot be shown here, as one line for standard error, or
    // empty: Qt's X11 platform (the default, or QT_QPA_PLATFORM=xcb) with
    // neither DISPLAY nor WAYLAND_DISPLAY set, where Qt would abort the program.
    static QString missingDisplay(const QProcessEnvironment &environment);

    // The help text that "--help" prints.
    static QString helpText();
    // The version that "--version" prints: the project's version.
    static QString version();

private:
    QString m_answer;
};

#endif
