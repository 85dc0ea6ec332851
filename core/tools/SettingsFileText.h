// A value as the settings file holds it, before Qt's reader takes it apart.
//
// On Linux the program's settings are an INI file that Qt reads and writes
// (QSettings). Qt's reader takes double quotes, backslashes, commas and ";"
// in a value as its own syntax: `"/opt/my emu/mednafen" -force_module vb %f`
// reads as `/opt/my emu/mednafen-force_module vb %f`, `a,b` as a list of two
// texts, and `x ; y` as `x`. A value written by hand for another syntax (an
// Exec line) is read here as the file holds it.
#ifndef SETTINGSFILETEXT_H
#define SETTINGSFILETEXT_H

#include <QByteArrayView>
#include <QString>

#include <optional>

class SettingsFileText
{
public:
    // The text after "=" on the last line that sets key in the section
    // [group] of the INI file at path, without the blanks around it. Section
    // and key names are compared as Qt's reader reads them ("Emulator
    // Command" and "Emulator%20Command" are one key). Nothing when the file
    // cannot be read or has no such line.
    static std::optional<QString> read(const QString &path, const QString &group, const QString &key);
    // The same over the file's bytes (UTF-8, as Qt writes the file).
    static std::optional<QString> parse(QByteArrayView text, const QString &group, const QString &key);

    // The text Qt's settings writer puts after "=" for the text value, so
    // that a line holding it can be told from one written by hand.
    static QString writtenForm(const QString &value);
};

#endif
