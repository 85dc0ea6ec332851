// Tamaro Header: starts the main window, or ends at once when start-up says so.
#include "ExitOnFirstExpose.h"
#include "FileSizeLimitSignal.h"
#include "QtWindowDialogs.h"
#include "RecentFileList.h"
#include "WindowCommandLine.h"
#include "frmMain.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    ignoreFileSizeLimitSignal();
    // The arguments as the system passed them: a file name keeps its bytes.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    // "--help" and "--version" are answered before there is any window, so
    // they need no display.
    const WindowCommandLine commandLine(arguments);
    if (commandLine.answersAlone())
        return commandLine.printAnswer(stdout, stderr);
    // Without a display Qt would abort the program.
    const QString missingDisplay = WindowCommandLine::missingDisplay(QProcessEnvironment::systemEnvironment());
    if (!missingDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missingDisplay));
        return 1;
    }

    QApplication app(argc, argv);
    exitOnFirstExposeIfAsked(app);
    QApplication::setApplicationName(QStringLiteral("Tamaro Header"));
    QApplication::setDesktopFileName(QStringLiteral("tamaro-header"));
    QApplication::setWindowIcon(frmMain::programIcon());

    // The per-user settings of "Tamaro Utils".
    const std::unique_ptr<QSettings> store = RecentFileList::openUserStore();
    QtWindowDialogs dialogs;
    frmMain window(frmMain::defaultEnvironment(*store, dialogs, arguments));
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
