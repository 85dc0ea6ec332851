/*
 * Reads the command line. Developer mode means the joined arguments begin with "-D" in either
 * case. The path is the argument after that switch and an optional "--", made absolute against the
 * current folder. The raw-bytes overload refuses a name that does not survive decoding and
 * re-encoding, and readableFileName shows such bytes with escapes.
 */
#include "DeveloperMode.h"

#include <QDir>
#include <QFile>

QString commandLineArguments(const QStringList &argumentsWithProgram)
{
    return argumentsWithProgram.mid(1).join(QLatin1Char(' '));
}

bool isDeveloperMode(const QString &arguments)
{
    // Only the first two characters count, so "-d", "-D" and "-debug" all switch the mode on.
    return arguments.left(2).toUpper() == QLatin1StringView("-D");
}

namespace {

// Where the path stands: after the developer switch, and after a "--" that
// ends the options ("tamaro-header -- -d.vb" opens the file "-d.vb").
qsizetype pathIndex(const QStringList &argumentsWithProgram)
{
    // With the switch, the path sits at index 2. value() returns an empty string past the end, so
    // a missing path yields an empty result.
    qsizetype at = isDeveloperMode(commandLineArguments(argumentsWithProgram)) ? 2 : 1;
    if (argumentsWithProgram.value(at) == QLatin1StringView("--"))
        ++at;
    return at;
}

} // namespace

QString commandLinePath(const QStringList &argumentsWithProgram)
{
    const qsizetype at = pathIndex(argumentsWithProgram);
    const QString path = argumentsWithProgram.value(at);
    if (path.isEmpty())
        return path;
    return QDir::current().absoluteFilePath(path);
}

QString commandLinePath(const QList<QByteArray> &argumentsWithProgram, QString *refused)
{
    QStringList arguments;
    for (const QByteArray &argument : argumentsWithProgram)
        arguments << QFile::decodeName(argument);
    const qsizetype at = pathIndex(arguments);
    const QByteArray name = argumentsWithProgram.value(at);
    // A name that does not re-encode to its original bytes would not name the same file through
    // the decoded path. It is refused, and its bytes are reported.
    if (QFile::encodeName(arguments.value(at)) != name) {
        if (refused)
            *refused = readableFileName(name);
        return QString();
    }
    return commandLinePath(arguments);
}

QString readableFileName(QByteArrayView name)
{
    QString shown;
    const auto escape = [&shown](uchar byte) {
        shown += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0');
    };
    for (qsizetype i = 0; i < name.size();) {
        const auto byte = uchar(name[i]);
        if (byte < 0x80) {
            if (byte < 0x20 || byte == 0x7F)
                escape(byte);
            else
                shown += QLatin1Char(char(byte));
            ++i;
            continue;
        }
        // A whole UTF-8 sequence shows as its character; anything else byte by byte.
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
        const QByteArrayView sequence = name.sliced(i, std::min(length, name.size() - i));
        const QString character = QString::fromUtf8(sequence);
        // A sequence that decodes to a replacement character or re-encodes to different bytes
        // falls back to byte-by-byte escapes.
        if (length > 0 && sequence.size() == length && character.toUtf8() == sequence
            && !character.contains(QChar::ReplacementCharacter)) {
            shown += character;
            i += length;
        } else {
            escape(byte);
            ++i;
        }
    }
    return shown;
}
