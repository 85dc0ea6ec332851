// Tamaro Header: starts the main window, or ends at once when start-up says so.
#include "QtWindowDialogs.h"
#include "frmMain.h"

#include <QApplication>
#include <QSettings>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamaro Header"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tamaro Header"));
    QApplication::setDesktopFileName(QStringLiteral("tamaro-header"));

    // The per-user settings of "Tamaro Utils".
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tamaro Utils"),
                    QStringLiteral("Tamaro Utils"));
    QtWindowDialogs dialogs;
    frmMain window(frmMain::defaultEnvironment(store, dialogs));
    if (!window.Form_Load())
        return 1;
    window.show();
    return app.exec();
}
