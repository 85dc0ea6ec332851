// Starts an emulator on an image: the command comes from the settings (Mednafen
// by default), is split as a desktop entry's Exec line (ExecLine) and runs
// without a shell, detached: the program does not wait for it.
#ifndef EMULATORLAUNCHER_H
#define EMULATORLAUNCHER_H

#include <QString>

class QSettings;

class EmulatorLauncher
{
public:
    // The key, in the settings' "Settings" group, that holds the command.
    static QString settingsKey() { return QStringLiteral("Emulator Command"); }
    // Mednafen (Debian's "mednafen"), given the image.
    static QString defaultCommand() { return QStringLiteral("mednafen %f"); }

    // The command the settings hold, or the default when they hold none or a
    // blank one. Where the settings are an INI file, the command is the text
    // of its line as written (SettingsFileText), quotes and all, unless the
    // line is in the form Qt's writer gives the value Qt reads from it. A
    // command written by hand is then given to the settings as it is, so that
    // the program's next write of its settings (Qt writes every key) keeps
    // it, in Qt's form, rather than the value Qt's reader made of it.
    static QString command(QSettings &store);

    // Where the command is set, for messages: the key, its group and the
    // settings file ("Emulator Command" in the [Settings] group of FILE).
    static QString placeText(const QSettings &store);

    // Starts command on the image at file. On failure (a malformed command, a
    // program that cannot be started) returns false with *error set to one line.
    static bool start(const QString &command, const QString &file, QString *error);
};

#endif
