#include "DatFile.h"

#include "ClrMameProReader.h"
#include "DatFields.h"
#include "LogiqxReader.h"
#include "RomDigests.h"
#include "SoftwareListReader.h"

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

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString tooLarge()
{
    return QStringLiteral("the file is larger than %1 MiB").arg(DatFile::MaxFileSize / (1024 * 1024));
}

// The name of the first element of XML text; empty when the XML ends or
// breaks before one.
QString rootElement(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            return xml.name().toString();
    }
    return {};
}

// Whether the XML declaration names an encoding other than UTF-8, which the
// XML reader then decodes.
bool declaresEncoding(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartDocument) {
            const QStringView encoding = xml.documentEncoding();
            return !encoding.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0;
        }
        if (xml.tokenType() != QXmlStreamReader::NoToken)
            return false;
    }
    return false;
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
    // The form is told by the first thing in the file: XML starts with "<"
    // (after a byte order mark and white space), a clrmamepro file with a word.
    qsizetype at = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    Contents contents;
    QString problem;
    if (at < text.size() && text[at] == '<') {
        if (const int line = declaresEncoding(text) ? 0 : DatFields::invalidUtf8Line(text))
            problem = QStringLiteral("line %1: the text is not UTF-8").arg(line);
        else if (rootElement(text) == u"softwarelist")
            problem = SoftwareListReader::read(text, &contents);
        else
            problem = LogiqxReader::read(text, &contents);
    } else {
        problem = ClrMameProReader::read(text, &contents);
    }
    if (!problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    return DatFile(std::move(contents));
}

namespace {

// The four digests of an entry or an image, strongest first, with their kinds.
struct DigestSlot
{
    QByteArray RomDigests::*digest;
    QByteArray DatFile::Entry::*entry;
    int kind;
};
constexpr DigestSlot digestSlots[4] = {
    {&RomDigests::sha256, &DatFile::Entry::sha256, RomDigests::Sha256},
    {&RomDigests::sha1, &DatFile::Entry::sha1, RomDigests::Sha1},
    {&RomDigests::md5, &DatFile::Entry::md5, RomDigests::Md5},
    {&RomDigests::crc32, &DatFile::Entry::crc32, RomDigests::Crc32},
};

QByteArray digestKey(const QByteArray &digest)
{
    return digest.isLower() ? digest : digest.toLower();
}

// Every digest both sides have is equal, and there is at least one.
bool sameDigests(const DatFile::Entry &entry, const RomDigests &digests)
{
    int compared = 0;
    for (const DigestSlot &slot : digestSlots) {
        const QByteArray &ours = entry.*slot.entry;
        const QByteArray &theirs = digests.*slot.digest;
        if (ours.isEmpty() || theirs.isEmpty())
            continue;
        if (ours.compare(theirs, Qt::CaseInsensitive) != 0)
            return false;
        ++compared;
    }
    return compared > 0;
}

} // namespace

bool DatFile::Entry::sameRom(const Entry &other) const
{
    return size == other.size && sameDigests(*this, RomDigests{other.crc32, other.md5, other.sha1, other.sha256});
}

DatFile::DatFile(Contents contents) : m_contents(std::move(contents))
{
    for (qsizetype i = 0; i < m_contents.entries.size(); ++i) {
        const Entry &entry = m_contents.entries[i];
        if (entry.size < 0)
            continue;
        SizeIndex &index = m_bySize[entry.size];
        index.positions.append(i);
        bool filed = false;
        for (int slot = 0; slot < 4; ++slot) {
            const QByteArray &digest = entry.*digestSlots[slot].entry;
            if (digest.isEmpty())
                continue;
            index.kinds |= digestSlots[slot].kind;
            if (!filed)
                index.byDigest[slot][digestKey(digest)].append(i);
            filed = true;
        }
        // The readers take a CRC32 of eight hex digits only.
        bool isNumber = false;
        const quint32 crc32 = entry.crc32.toUInt(&isNumber, 16);
        if (isNumber)
            index.crc32s.insert(crc32);
        else if (filed)
            index.someWithoutCrc32 = true;
    }
}

QList<const DatFile::Entry *> DatFile::findAll(qint64 size, const RomDigests &digests) const
{
    QList<const Entry *> found;
    const auto index = m_bySize.constFind(size);
    if (index == m_bySize.constEnd())
        return found;
    // Without a digest of some kind the entries give, an entry filed under
    // that kind may still match on the others: each entry is compared.
    bool complete = true;
    for (const DigestSlot &slot : digestSlots)
        complete = complete && (!(index->kinds & slot.kind) || !(digests.*slot.digest).isEmpty());
    if (!complete) {
        for (qsizetype i : index->positions) {
            if (sameDigests(m_contents.entries[i], digests))
                found.append(&m_contents.entries[i]);
        }
        return found;
    }
    // Otherwise the entries filed under one of the digests given whose other
    // digests agree too. Each entry is filed once, under its strongest
    // digest, so none is found twice; file order is the order of positions.
    QList<qsizetype> positions;
    for (int slot = 0; slot < 4; ++slot) {
        const QByteArray &digest = digests.*digestSlots[slot].digest;
        if (digest.isEmpty())
            continue;
        const auto candidates = index->byDigest[slot].constFind(digestKey(digest));
        if (candidates == index->byDigest[slot].constEnd())
            continue;
        for (qsizetype i : *candidates) {
            if (sameDigests(m_contents.entries[i], digests))
                positions.append(i);
        }
    }
    std::sort(positions.begin(), positions.end());
    found.reserve(positions.size());
    for (qsizetype i : std::as_const(positions))
        found.append(&m_contents.entries[i]);
    return found;
}

QList<qint64> DatFile::sizes() const
{
    QList<qint64> sizes = m_bySize.keys();
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

bool DatFile::mayMatchCrc32(qint64 size, quint32 crc32) const
{
    const auto index = m_bySize.constFind(size);
    return index != m_bySize.constEnd() && (index->someWithoutCrc32 || index->crc32s.contains(crc32));
}

int DatFile::digestKinds(qint64 size) const
{
    const auto index = m_bySize.constFind(size);
    return index == m_bySize.constEnd() ? 0 : index->kinds;
}
