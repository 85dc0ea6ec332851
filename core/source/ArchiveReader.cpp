#include "ArchiveReader.h"

#include "RomImage.h"

#include "LibArchive.h"

#ifdef Q_OS_UNIX
#include <locale.h>
#endif

namespace {

// libarchive gives a member's name in the character set of the locale: a
// name stored as UTF-8 (a ZIP with its UTF-8 flag, any 7-Zip name) that the
// locale cannot hold, as none but ASCII under LC_ALL=C, comes back as nothing
// at all. Each call into the reader runs on this thread in a UTF-8 locale of
// its own, so names come as the archive's bytes whatever the user's locale;
// a ZIP name without the flag is never converted.
class Utf8Names
{
public:
    Utf8Names()
    {
#ifdef Q_OS_UNIX
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        if (utf8)
            m_previous = uselocale(utf8);
#endif
    }
    ~Utf8Names()
    {
#ifdef Q_OS_UNIX
        if (m_previous)
            uselocale(m_previous);
#endif
    }
    Utf8Names(const Utf8Names &) = delete;
    Utf8Names &operator=(const Utf8Names &) = delete;

private:
#ifdef Q_OS_UNIX
    locale_t m_previous = locale_t(nullptr);
#endif
};

constexpr size_t BlockSize = 64 * 1024;

bool endsWithNoCase(QByteArrayView name, QByteArrayView suffix)
{
    return name.size() >= suffix.size()
        && name.last(suffix.size()).toByteArray().toLower() == suffix.toByteArray();
}

QString tooLarge(qsizetype limit)
{
    if (limit == RomImage::ReadCapacity)
        return QStringLiteral("the member is larger than %1 bytes (16 MiB), the largest image; not read further")
            .arg(RomImage::ReadCapacity);
    return QStringLiteral("the member is larger than %1 bytes; not read further").arg(limit);
}

} // namespace

std::optional<ArchiveReader::Kind> ArchiveReader::kindOf(QByteArrayView fileName)
{
    if (endsWithNoCase(fileName, ".zip") || endsWithNoCase(fileName, ".7z"))
        return Kind::Zip;
    if (endsWithNoCase(fileName, ".gz"))
        return Kind::Gzip;
    return std::nullopt;
}

bool ArchiveReader::isNestedArchive(QByteArrayView memberName)
{
    return kindOf(memberName) || endsWithNoCase(memberName, ".tar");
}

ArchiveReader::ArchiveReader() : m_limit(RomImage::ReadCapacity) {}

ArchiveReader::ArchiveReader(const LibArchive &library) : m_library(&library), m_limit(RomImage::ReadCapacity) {}

ArchiveReader::~ArchiveReader()
{
    if (m_archive)
        m_library->archive_read_free(m_archive);
}

bool ArchiveReader::start(Kind kind, QString *problem)
{
    if (m_archive)
        m_library->archive_read_free(m_archive);
    m_archive = nullptr;
    m_kind = kind;
    m_ended = false;
    m_given = 0;
    // libarchive is bound at the first archive opened.
    if (!m_library)
        m_library = &LibArchive::instance();
    if (!m_library->problem().isEmpty()) {
        *problem = m_library->problem();
        m_ended = true;
        return false;
    }
    m_archive = m_library->archive_read_new();
    if (!m_archive) {
        *problem = QStringLiteral("no memory to open the archive");
        return false;
    }
    if (kind == Kind::Gzip) {
        m_library->archive_read_support_filter_gzip(m_archive);
        m_library->archive_read_support_format_raw(m_archive);
    } else {
        m_library->archive_read_support_format_zip(m_archive);
        m_library->archive_read_support_format_7zip(m_archive);
    }
    return true;
}

bool ArchiveReader::finishOpen(int result, QString *problem)
{
    if (result != ARCHIVE_OK) {
        *problem = QStringLiteral("not a readable archive: ") + errorText();
        m_ended = true;
        return false;
    }
    // The raw format takes any bytes: only a gzip stream is a .gz archive.
    if (m_kind == Kind::Gzip && m_library->archive_filter_code(m_archive, 0) != ARCHIVE_FILTER_GZIP) {
        *problem = QStringLiteral("not a gzip file");
        m_ended = true;
        return false;
    }
    return true;
}

bool ArchiveReader::openFile(const QByteArray &path, Kind kind, QString *problem)
{
    if (!start(kind, problem))
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    m_gzipName = path.mid(slash + 1);
    m_gzipName.chop(3); // ".gz"
    const Utf8Names names;
    return finishOpen(m_library->archive_read_open_filename(m_archive, path.constData(), BlockSize), problem);
}

bool ArchiveReader::openMemory(QByteArrayView data, Kind kind, const QByteArray &gzipName, QString *problem)
{
    if (!start(kind, problem))
        return false;
    m_gzipName = gzipName;
    const Utf8Names names;
    return finishOpen(m_library->archive_read_open_memory(m_archive, data.data(), size_t(data.size())), problem);
}

QString ArchiveReader::errorText() const
{
    const char *text = m_library->archive_error_string(m_archive);
    QString line = text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
    line.replace(u'\n', u' ');
    return line;
}

std::optional<ArchiveReader::Member> ArchiveReader::next()
{
    const Utf8Names names;
    while (m_archive && !m_ended) {
        archive_entry *entry = nullptr;
        const int result = m_library->archive_read_next_header(m_archive, &entry);
        if (result == ARCHIVE_EOF) {
            m_ended = true;
            return std::nullopt;
        }
        if (result < ARCHIVE_WARN) {
            // Nothing after a header that cannot be read can be trusted.
            m_ended = true;
            ++m_given;
            // A 7-Zip archive may encrypt its list of members as well.
            if (m_library->archive_read_has_encrypted_entries(m_archive) > 0)
                return Member{{}, {}, QStringLiteral("the archive is encrypted, its list of members too; encrypted "
                                                     "archives are not read"),
                              QStringLiteral("ArchiveEncrypted")};
            return Member{{}, {}, QStringLiteral("damaged or truncated archive: ") + errorText(),
                          QStringLiteral("ArchiveDamaged")};
        }
        if (m_library->archive_entry_filetype(entry) != AE_IFREG)
            continue;

        Member member;
        if (m_kind == Kind::Gzip) {
            member.name = m_gzipName;
        } else {
            const char *name = m_library->archive_entry_pathname(entry);
            if (!name)
                name = m_library->archive_entry_pathname_utf8(entry);
            member.name = name ? QByteArray(name) : QByteArray("member ") + QByteArray::number(m_given + 1);
        }
        ++m_given;
        const bool claimsTooMuch = m_library->archive_entry_size_is_set(entry) && m_library->archive_entry_size(entry) > m_limit;
        const bool sevenZip = m_library->archive_format(m_archive) == ARCHIVE_FORMAT_7ZIP;
        // 7-Zip packs members into solid blocks: passing over a member inflates
        // it all the same, so one too large is refused below, wanted or not.
        if (m_wanted && !m_wanted(member.name) && !(claimsTooMuch && sevenZip)) {
            member.passedOver = true;
            return member;
        }
        if (isNestedArchive(member.name)) {
            member.problem = QStringLiteral("an archive inside an archive is not opened");
            member.status = QStringLiteral("NestedArchive");
        } else if (m_library->archive_entry_is_encrypted(entry)) {
            member.problem = QStringLiteral("the member is encrypted; encrypted archives are not read");
            member.status = QStringLiteral("ArchiveEncrypted");
        } else if (claimsTooMuch) {
            member.problem = tooLarge(m_limit);
            member.status = QStringLiteral("MemberTooLarge");
        } else {
            readData(member, m_library->archive_entry_size_is_set(entry) ? m_library->archive_entry_size(entry) : -1);
        }
        // Passing over the rest of a refused member would inflate it all the same.
        if (member.status == QStringLiteral("MemberTooLarge") && sevenZip) {
            member.problem += QStringLiteral("; the rest of the 7-Zip archive is not read");
            m_ended = true;
        }
        return member;
    }
    return std::nullopt;
}

void ArchiveReader::readData(Member &member, qint64 claimedSize)
{
    QByteArray &bytes = member.bytes;
    qsizetype length = 0;
    // One byte past the limit tells a member that is too large.
    const qsizetype Limit = m_limit + 1;
    // Room for the size the archive claims and the byte that tells it lied,
    // so an honest member is inflated straight into place; the bytes are
    // still counted as they come, whatever was claimed.
    if (claimedSize >= 0)
        bytes.resize(std::min(Limit, qsizetype(claimedSize) + 1));
    for (;;) {
        if (bytes.size() == length && length < Limit)
            bytes.resize(std::min(Limit, std::max(length + qsizetype(BlockSize), bytes.size() * 2)));
        const qsizetype room = bytes.size() - length;
        if (room == 0) {
            bytes.clear();
            member.problem = tooLarge(m_limit);
            member.status = QStringLiteral("MemberTooLarge");
            return;
        }
        const la_ssize_t got = m_library->archive_read_data(m_archive, bytes.data() + length, size_t(room));
        if (got == 0)
            break;
        if (got < 0) {
            bytes.clear();
            if (got == ARCHIVE_FATAL)
                m_ended = true;
            const bool encrypted = m_library->archive_read_has_encrypted_entries(m_archive) > 0;
            member.problem = (encrypted ? QStringLiteral("the member is encrypted; encrypted archives are not read: ")
                                        : QStringLiteral("damaged or truncated archive: "))
                             + errorText();
            member.status = encrypted ? QStringLiteral("ArchiveEncrypted") : QStringLiteral("ArchiveDamaged");
            return;
        }
        length += got;
    }
    bytes.truncate(length);
    // Giving back what a growing buffer left over costs a copy: only when it is much.
    if (bytes.capacity() - length > length / 8)
        bytes.squeeze();
}
