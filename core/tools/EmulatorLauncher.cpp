#include "EmulatorLauncher.h"

#include "ExecLine.h"

#include <QProcess>
#include <QSettings>

QString EmulatorLauncher::command(QSettings &store)
{
    store.beginGroup(QStringLiteral("Settings"));
    const QString stored = store.value(settingsKey()).toString();
    store.endGroup();
    return stored.trimmed().isEmpty() ? defaultCommand() : stored;
}

bool EmulatorLauncher::start(const QString &command, const QString &file, QString *error)
{
    QString problem;
    const std::optional<QStringList> arguments = ExecLine::expand(command, file, &problem);
    if (!arguments) {
        *error = QStringLiteral("The emulator command \"%1\" cannot be used: %2.").arg(command, problem);
        return false;
    }
    QProcess process;
    process.setProgram(arguments->first());
    process.setArguments(arguments->mid(1));
    // Not a pipe of ours: the emulator keeps the program's own streams.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        *error = QStringLiteral("The emulator \"%1\" could not be started: %2.").arg(arguments->first(), process.errorString());
        return false;
    }
    return true;
}
