#include "DatFile.h"

#include "ArchiveReader.h"
#include "ClrMameProReader.h"
#include "DatFields.h"
#include "LogiqxReader.h"
#include "RomDigests.h"
#include "SoftwareListReader.h"

#include <QBuffer>
#include <QByteArrayMatcher>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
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
#include <functional>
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
    QBuffer buffer;
    QXmlStreamReader xml;
    DatFields::readXml(xml, buffer, text);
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
    QBuffer buffer;
    QXmlStreamReader xml;
    DatFields::readXml(xml, buffer, text);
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

// The forms of archive a DAT is downloaded in, by their first bytes.
std::optional<ArchiveReader::Kind> archiveKind(QByteArrayView data)
{
    if (data.startsWith("PK\x03\x04") || data.startsWith("PK\x05\x06") || data.startsWith("7z\xBC\xAF\x27\x1C"))
        return ArchiveReader::Kind::Zip;
    if (data.startsWith("\x1F\x8B"))
        return ArchiveReader::Kind::Gzip;
    return std::nullopt;
}

// The members of an archive that are DATs, by their names.
bool isDatName(QByteArrayView name)
{
    const QByteArray lower = name.last(std::min<qsizetype>(name.size(), 4)).toByteArray().toLower();
    return lower == ".dat" || lower == ".xml";
}

// Where the (limit + 1)-th match of pattern starts in text, or -1 when there
// are no more matches than limit. Only a match that accept takes counts.
qsizetype pastLimit(QByteArrayView text, QByteArrayView pattern, qsizetype limit,
                    const std::function<bool(qsizetype at)> &accept)
{
    const QByteArrayMatcher matcher(pattern.data(), pattern.size());
    qsizetype count = 0;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + 1)) {
        if (accept(at) && ++count > limit)
            return at;
    }
    return -1;
}

// The line of text that the byte at holds, counting the line feeds before it
// in the text's encoding.
int lineAt(QByteArrayView text, qsizetype at, QByteArrayView lineFeed)
{
    const QByteArrayMatcher matcher(lineFeed.data(), lineFeed.size());
    int line = 1;
    for (qsizetype found = matcher.indexIn(text.first(at), 0); found >= 0; found = matcher.indexIn(text.first(at), found + 1))
        ++line;
    return line;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// More ROMs than DatFile::MaxEntries are refused before one entry is made,
// from a count of what could start one: "<rom" elements in XML (in the text's
// encoding), "rom (" blocks in clrmamepro text. Empty when there are few enough.
QString tooManyEntries(QByteArrayView text, bool xml, std::optional<QStringConverter::Encoding> encoding)
{
    const bool wide = encoding && *encoding != QStringConverter::Utf8;
    const auto encoded = [&encoding](QStringView text) -> QByteArray { return QStringEncoder(*encoding).encode(text); };
    const QByteArray lineFeed = wide ? encoded(u"\n") : QByteArray("\n");
    qsizetype at = -1;
    if (xml && wide) {
        at = pastLimit(text, encoded(u"<rom"), DatFile::MaxEntries, [](qsizetype) { return true; });
    } else if (xml) {
        at = pastLimit(text, "<rom", DatFile::MaxEntries, [text](qsizetype found) {
            const char next = found + 4 < text.size() ? text[found + 4] : '\0';
            return isSpace(next) || next == '/' || next == '>';
        });
    } else {
        at = pastLimit(text, "rom", DatFile::MaxEntries, [text](qsizetype found) {
            if (found > 0 && !isSpace(text[found - 1]) && text[found - 1] != '(' && text[found - 1] != ')')
                return false;
            qsizetype next = found + 3;
            while (next < text.size() && isSpace(text[next]))
                ++next;
            return next < text.size() && text[next] == '(';
        });
    }
    if (at < 0)
        return {};
    return QStringLiteral("line %1: more than %2 ROM entries").arg(lineAt(text, at, lineFeed)).arg(DatFile::MaxEntries);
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
    // The limit is known: a device that says its size is refused unread.
    if (!device.isSequential() && device.size() - device.pos() > MaxFileSize) {
        setError(error, tooLarge());
        return std::nullopt;
    }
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

namespace {

// A control character XML cannot hold, raw in text of an encoding that keeps
// ASCII as it is (any byte below 0x20 is then that character): named with
// its line, as Qt's reader says only "unexpected ''". Empty when there is none.
QString controlByteProblem(QByteArrayView text)
{
    const auto isForbidden = [](char c) { return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
    const auto found = std::find_if(text.begin(), text.end(), isForbidden);
    if (found == text.end())
        return {};
    const qsizetype at = found - text.begin();
    return QStringLiteral("line %1: unexpected '\\x%2' (%3)")
        .arg(lineAt(text, at, "\n"))
        .arg(uint(uchar(*found)), 2, 16, QLatin1Char('0'))
        .arg(*found == '\0' ? QStringLiteral("a NUL byte") : QStringLiteral("a control character XML does not hold"));
}

std::optional<DatFile> parseText(const QByteArray &text, QString *error)
{
    if (text.isEmpty()) {
        setError(error, QStringLiteral("the file is empty"));
        return std::nullopt;
    }
    // The form is told by the first thing in the file: XML starts with "<"
    // (after a byte order mark and white space), a clrmamepro file with a
    // word. XML is read in the encoding its byte order mark or declaration
    // gives (UTF-16 is also known by its first "<"); clrmamepro text is UTF-8.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(text, u'<');
    const bool wide = encoding && *encoding != QStringConverter::Utf8;
    constexpr qsizetype Looked = 4096;
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    const QString start = decoder.decode(QByteArrayView(text).first(std::min(text.size(), Looked)));
    qsizetype at = 0;
    while (at < start.size() && (start[at] == QChar::ByteOrderMark || start[at] == u' ' || start[at] == u'\t'
                                 || start[at] == u'\r' || start[at] == u'\n'))
        ++at;
    if (at == start.size() && text.size() <= Looked) {
        setError(error, QStringLiteral("the file holds nothing but white space"));
        return std::nullopt;
    }
    const bool xml = at < start.size() && start[at] == u'<';
    DatFile::Contents contents;
    QString problem;
    if (!xml && wide) {
        problem = QStringLiteral("line 1: the text is %1; a clrmamepro DAT is read as UTF-8")
                      .arg(QLatin1StringView(QStringConverter::nameForEncoding(*encoding)));
    } else if (problem = tooManyEntries(text, xml, encoding); !problem.isEmpty()) {
        // refused before an entry is made
    } else if (xml) {
        if (const int line = wide || declaresEncoding(text) || text.isValidUtf8() ? 0 : DatFields::invalidUtf8Line(text))
            problem = QStringLiteral("line %1: the text is not UTF-8").arg(line);
        if (problem.isEmpty() && !wide)
            problem = controlByteProblem(text);
        if (problem.isEmpty())
            problem = rootElement(text) == u"softwarelist" ? SoftwareListReader::read(text, &contents)
                                                           : LogiqxReader::read(text, &contents);
    } else {
        problem = ClrMameProReader::read(text, &contents);
    }
    if (!problem.isEmpty()) {
        setError(error, problem);
        return std::nullopt;
    }
    return DatFile(std::move(contents));
}

std::optional<DatFile> parseArchive(const QByteArray &data, ArchiveReader::Kind kind, QString *error)
{
    ArchiveReader archive;
    archive.setMemberLimit(DatFile::MaxFileSize);
    // Only the first DAT is read; the others are counted, and anything else
    // in the archive (a readme) is passed over. A .gz holds the DAT alone.
    QByteArrayList dats;
    archive.setFilter([&dats, kind](QByteArrayView name) {
        if (kind == ArchiveReader::Kind::Gzip)
            return true;
        if (!isDatName(name))
            return false;
        dats.append(name.toByteArray());
        return dats.size() == 1;
    });
    QString problem;
    if (!archive.openMemory(data, kind, "DAT", &problem)) {
        setError(error, problem);
        return std::nullopt;
    }
    std::optional<QByteArray> text;
    while (std::optional<ArchiveReader::Member> member = archive.next()) {
        if (member->passedOver)
            continue;
        if (member->status == u"MemberTooLarge") {
            setError(error, QStringLiteral("the DAT in the archive is larger than %1 MiB").arg(DatFile::MaxFileSize / (1024 * 1024)));
            return std::nullopt;
        }
        if (!member->problem.isEmpty()) {
            setError(error, member->problem);
            return std::nullopt;
        }
        text = std::move(member->bytes);
    }
    if (dats.size() > 1) {
        setError(error, QStringLiteral("the archive holds %1 DAT files (.dat or .xml); extract the one to use")
                            .arg(dats.size()));
        return std::nullopt;
    }
    if (!text) {
        setError(error, QStringLiteral("the archive holds no DAT file (.dat or .xml)"));
        return std::nullopt;
    }
    return parseText(*text, error);
}

} // namespace

std::optional<DatFile> DatFile::parse(const QByteArray &text, QString *error)
{
    if (const std::optional<ArchiveReader::Kind> kind = archiveKind(text))
        return parseArchive(text, *kind, error);
    return parseText(text, error);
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
