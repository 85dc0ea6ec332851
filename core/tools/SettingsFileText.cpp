/*
 * Reads the raw text of one key from an INI file, line by line, without Qt's value syntax. Names
 * are unescaped the way Qt's reader unescapes them so that keys compare alike. writtenForm runs a
 * value through QSettings into a temporary file and reads the line back through read(), which
 * calls parse().
 */
#include "SettingsFileText.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// A section or key name as Qt's reader reads it: "%XX" and "%UXXXX" are the
// characters of those codes, "\" a "/".
QString unescapedName(QStringView name)
{
    QString text;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name[i];
        if (ch == u'\\') {
            text += u'/';
            continue;
        }
        if (ch == u'%') {
            // "%U" takes four hex digits, otherwise two. "Emulator%20Command" gives "Emulator
            // Command", and "%U00E4" gives "ä". When the digits are missing or are not hex, the
            // '%' and what follows are copied unchanged.
            const bool wide = i + 1 < name.size() && name[i + 1] == u'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + 1 + (wide ? 1 : 0);
            bool ok = false;
            // The bounds test keeps a trailing "%2" from reading past the end; it yields ok false.
            const uint code = from + digits <= name.size() ? name.sliced(from, digits).toUInt(&ok, 16) : 0;
            if (ok) {
                text += QChar(char16_t(code));
                // Points i at the last digit so the loop's ++i moves past the escape.
                i = from + digits - 1;
                continue;
            }
        }
        text += ch;
    }
    return text;
}

} // namespace

std::optional<QString> SettingsFileText::read(const QString &path, const QString &group, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parse(file.readAll(), group, key);
}

std::optional<QString> SettingsFileText::parse(QByteArrayView bytes, const QString &group, const QString &key)
{
    const QString text = QString::fromUtf8(bytes);
    QString section;
    std::optional<QString> found;
    // The text is split on '\n' only. trimmed() then drops the '\r' of a CRLF line.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // Any bracketed line switches the section, including sections other than group, so a later
        // section's keys stop matching.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = unescapedName(line.sliced(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines with no '=' or with nothing before it. The key is the text before the first
        // '=', so a value may itself hold '='.
        if (equals <= 0 || section != group || unescapedName(line.first(equals).trimmed()) != key)
            continue;
        // A later matching line overwrites an earlier one, so the last wins. Quotes, backslashes,
        // commas and ';' stay as the file has them.
        found = line.sliced(equals + 1).trimmed().toString();
    }
    return found;
}

QString SettingsFileText::writtenForm(const QString &value)
{
    // Qt's own writer, on a file of one line: its form is whatever Qt makes it.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("form.ini"));
    {
        // The inner scope ends the QSettings object, which writes the file, before read() opens
        // it.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Form/Value"), value);
    }
    // "Form/Value" is written as key Value in section [Form], which is where the lookup reads it.
    return read(path, QStringLiteral("Form"), QStringLiteral("Value")).value_or(QString());
}
