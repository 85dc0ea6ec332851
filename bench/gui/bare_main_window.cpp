// The floor of the window program's start-up: a bare QMainWindow with one
// menu, shown as tamaro-header shows its window, on Qt Widgets alone. With
// TAMARO_EXIT_ON_FIRST_EXPOSE set it ends at its first exposed window, as the
// program does (bench_start_up.sh).
#include "ExitOnFirstExpose.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    exitOnFirstExposeIfAsked(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tamaro Header"));
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
    window.show();
    return app.exec();
}
