#include "EmulatorLauncher.h"

#include "ExecLine.h"
#include "SettingsFileText.h"

#include <QProcess>
#include <QSettings>

namespace {

const QString settingsGroup = QStringLiteral("Settings");

// Whether the store is an INI file (Qt's native format everywhere but Windows and macOS).
bool isIniFile(const QSettings &store)
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return store.format() == QSettings::IniFormat;
#else
    return store.format() == QSettings::IniFormat || store.format() == QSettings::NativeFormat;
#endif
}

} // namespace

QString EmulatorLauncher::command(QSettings &store)
{
    const QString key = settingsGroup + u'/' + settingsKey();
    QString command;
    if (isIniFile(store)) {
        // The file as it stands, with the values set since written into it.
        store.sync();
        const QVariant stored = store.value(key);
        const std::optional<QString> written = SettingsFileText::read(store.fileName(), settingsGroup, settingsKey());
        // Qt reads a line with commas as a list; any other line in Qt's own
        // form of what Qt read is Qt's value.
        const bool qtForm = written && stored.typeId() == QMetaType::QString
                            && SettingsFileText::writtenForm(stored.toString()) == *written;
        if (written && !qtForm) {
            command = *written;
            store.setValue(key, command);
        } else {
            command = stored.toString();
        }
    } else {
        command = store.value(key).toString();
    }
    return command.trimmed().isEmpty() ? defaultCommand() : command;
}

QString EmulatorLauncher::placeText(const QSettings &store)
{
    return QStringLiteral("\"%1\" in the [%2] group of %3").arg(settingsKey(), settingsGroup, store.fileName());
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
