#include "DatFile.h"

#include "RomDigests.h"

#include <QFile>
#ifndef Q_OS_UNIX
#include <QFileInfo>
#endif
#include <QXmlStreamReader>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Deeper nesting than a DAT ever needs is refused before the reader's stack grows with it.
constexpr int MaxDepth = 64;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A value as a message quotes it: at most 24 characters, control characters as '?'.
QString quoted(QStringView value)
{
    constexpr qsizetype Shown = 24;
    QString text = value.left(Shown).toString();
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'?';
    }
    if (value.size() > Shown)
        text += u"...";
    return u'"' + text + u'"';
}

QString tooLarge()
{
    return QStringLiteral("the file is larger than %1 MiB").arg(DatFile::MaxFileSize / (1024 * 1024));
}

// An attribute's value; null when the element has no such attribute.
QStringView attribute(const QXmlStreamAttributes &attributes, QLatin1StringView name)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().isNull() ? QStringView(u"") : a.value();
    }
    return {};
}

// One <rom> element's attributes, checked. Returns an empty string when they are
// good, else the problem (without the line).
QString readRom(const QXmlStreamAttributes &attributes, DatFile::Entry &entry)
{
    entry.rom = attribute(attributes, QLatin1StringView("name")).toString();
    if (entry.rom.size() > DatFile::MaxNameLength)
        return QStringLiteral("the ROM name is longer than %1 characters").arg(DatFile::MaxNameLength);

    if (const QStringView size = attribute(attributes, QLatin1StringView("size")); !size.isNull()) {
        bool ok = !size.isEmpty() && size.size() <= 19;
        for (QChar c : size)
            ok = ok && c >= u'0' && c <= u'9';
        const qint64 value = ok ? size.toLongLong(&ok) : -1;
        if (!ok)
            return QStringLiteral("the size %1 is not a number of bytes").arg(quoted(size));
        entry.size = value;
    }

    struct Digest
    {
        QLatin1StringView attribute;
        qsizetype length;
        QByteArray DatFile::Entry::*field;
    };
    static constexpr Digest digests[] = {
        {QLatin1StringView("crc"), 8, &DatFile::Entry::crc32},
        {QLatin1StringView("md5"), 32, &DatFile::Entry::md5},
        {QLatin1StringView("sha1"), 40, &DatFile::Entry::sha1},
        {QLatin1StringView("sha256"), 64, &DatFile::Entry::sha256},
    };
    for (const Digest &digest : digests) {
        const QStringView value = attribute(attributes, digest.attribute);
        if (value.isNull())
            continue;
        bool ok = value.size() == digest.length;
        for (QChar c : value)
            ok = ok && ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'));
        if (!ok) {
            return QStringLiteral("the %1 %2 is not %3 hex digits")
                .arg(digest.attribute, quoted(value), QString::number(digest.length));
        }
        entry.*digest.field = value.toLatin1().toLower();
    }
    return {};
}

} // namespace

std::optional<DatFile> DatFile::read(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    return read(QFile::encodeName(path), error);
#else
    const QFileInfo info(path);
    if (!info.exists()) {
        setError(error, QStringLiteral("no such file"));
        return std::nullopt;
    }
    // A FIFO or a device would block or never end: only regular files are opened.
    if (!info.isFile()) {
        setError(error, info.isDir() ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file"));
        return std::nullopt;
    }
    if (info.size() > MaxFileSize) {
        setError(error, tooLarge());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return std::nullopt;
    }
    return readFrom(file, error);
#endif
}

std::optional<DatFile> DatFile::read(const QByteArray &nativePath, QString *error)
{
#ifdef Q_OS_UNIX
    // Opened without waiting for a writer, so a FIFO or a device never blocks;
    // only a regular file is then read.
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, errno == ENOENT ? QStringLiteral("no such file") : QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        setError(error, S_ISDIR(status.st_mode) ? QStringLiteral("a folder, not a file") : QStringLiteral("not a regular file"));
        return std::nullopt;
    }
    if (status.st_size > MaxFileSize) {
        ::close(fd);
        setError(error, tooLarge());
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        setError(error, file.errorString());
        return std::nullopt;
    }
    return readFrom(file, error);
#else
    return read(QFile::decodeName(nativePath), error);
#endif
}

std::optional<DatFile> DatFile::readFrom(QIODevice &device, QString *error)
{
    QByteArray text;
    if (!device.isSequential() && device.size() <= MaxFileSize)
        text.reserve(device.size() + 1);
    char chunk[64 * 1024];
    // Reading one byte past the limit tells a file that grew beyond it.
    while (text.size() <= MaxFileSize) {
        const qint64 count = device.read(chunk, qMin<qint64>(sizeof chunk, MaxFileSize + 1 - text.size()));
        if (count < 0) {
            setError(error, device.errorString());
            return std::nullopt;
        }
        if (count == 0)
            break;
        text.append(chunk, count);
    }
    if (text.size() > MaxFileSize) {
        setError(error, tooLarge());
        return std::nullopt;
    }
    return parse(text, error);
}

std::optional<DatFile> DatFile::parse(const QByteArray &text, QString *error)
{
    // What each of the first three levels of open elements is.
    enum class Kind { Other, Datafile, Header, Game, Name, Rom };
    Kind open[3] = {};
    int depth = 0;
    DatFile dat;
    QString game;
    QString problem;

    QXmlStreamReader xml(text);
    while (problem.isEmpty() && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            ++depth;
            if (depth > MaxDepth) {
                problem = QStringLiteral("elements are nested more than %1 deep").arg(MaxDepth);
            } else if (depth == 1) {
                if (name != u"datafile")
                    problem = QStringLiteral("the root element is %1, not \"datafile\"").arg(quoted(name));
                open[0] = Kind::Datafile;
            } else if (depth == 2) {
                open[1] = name == u"game" || name == u"machine" ? Kind::Game
                          : name == u"header"                   ? Kind::Header
                                                                : Kind::Other;
                if (open[1] == Kind::Game) {
                    // Every entry of the game shares this one string.
                    game = attribute(xml.attributes(), QLatin1StringView("name")).toString();
                    if (game.size() > MaxNameLength)
                        problem = QStringLiteral("the game name is longer than %1 characters").arg(MaxNameLength);
                }
            } else if (depth == 3) {
                open[2] = name == u"rom" ? Kind::Rom : name == u"name" ? Kind::Name : Kind::Other;
                if (open[1] == Kind::Game && open[2] == Kind::Rom) {
                    if (dat.m_entries.size() >= MaxEntries) {
                        problem = QStringLiteral("more than %1 ROM entries").arg(MaxEntries);
                        break;
                    }
                    Entry entry;
                    entry.game = game;
                    problem = readRom(xml.attributes(), entry);
                    if (problem.isEmpty())
                        dat.m_entries.append(std::move(entry));
                }
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth == 3 && open[1] == Kind::Header && open[2] == Kind::Name) {
                if (dat.m_name.size() + xml.text().size() > MaxNameLength)
                    problem = QStringLiteral("the DAT's name is longer than %1 characters").arg(MaxNameLength);
                else
                    dat.m_name += xml.text();
            }
            break;
        default:
            break;
        }
    }

    if (problem.isEmpty() && xml.hasError()) {
        // The reader's own sentence, in the form of ours: "premature end of document".
        problem = xml.errorString().simplified();
        if (problem.endsWith(u'.'))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem[0].toLower();
    }
    if (!problem.isEmpty()) {
        setError(error, QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(problem));
        return std::nullopt;
    }
    for (qsizetype i = 0; i < dat.m_entries.size(); ++i) {
        if (dat.m_entries[i].size >= 0)
            dat.m_bySize[dat.m_entries[i].size].append(i);
    }
    return dat;
}

const DatFile::Entry *DatFile::find(qint64 size, const RomDigests &digests) const
{
    const auto candidates = m_bySize.constFind(size);
    if (candidates == m_bySize.constEnd())
        return nullptr;
    for (qsizetype i : *candidates) {
        const Entry &entry = m_entries[i];
        int compared = 0;
        bool equal = true;
        const auto compare = [&](const QByteArray &ours, const QByteArray &theirs) {
            if (ours.isEmpty() || theirs.isEmpty())
                return;
            ++compared;
            equal = equal && ours.compare(theirs, Qt::CaseInsensitive) == 0;
        };
        compare(entry.crc32, digests.crc32);
        compare(entry.md5, digests.md5);
        compare(entry.sha1, digests.sha1);
        compare(entry.sha256, digests.sha256);
        if (compared > 0 && equal)
            return &entry;
    }
    return nullptr;
}
