// The members of one .zip, .7z or .gz archive, read one at a time through
// libarchive, for the commands that only read images (and for zipped DATs).
//
// Only regular files are members; folders and links inside are passed over.
// A member is inflated at most to RomImage::ReadCapacity bytes (or the limit
// set): a member that gives one byte more (whatever its header claims, as the
// bytes are counted while they are read) is refused and not read further, and
// one whose header already claims more is refused unread; in a 7-Zip archive,
// whose solid blocks would have to be inflated to pass over it, nothing after
// it is read. A member that is itself an archive (by its name: .zip, .7z, .gz
// or .tar) is reported, never opened. An encrypted member is reported;
// damaged or truncated data ends the archive with one problem. Only one
// member is held in memory at a time. A filter may pass over members by name:
// they are given, named, unread (in a 7-Zip archive, not one too large).
//
// A .gz file is one member, named as the file without ".gz".
#ifndef ARCHIVEREADER_H
#define ARCHIVEREADER_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

struct archive;
class LibArchive;

class ArchiveReader
{
public:
    enum class Kind
    {
        Zip,     // .zip and .7z: ZIP or 7-Zip, told apart by their content
        Gzip,    // .gz: one gzip stream
    };

    struct Member
    {
        QByteArray name; // as the archive stores it, bytes not decoded
        QByteArray bytes; // the whole member when problem is empty
        // Empty, or one line: why the member (or the rest of the archive) was not read.
        QString problem;
        // A stable name for the problem: "ArchiveDamaged", "ArchiveEncrypted",
        // "NestedArchive", "MemberTooLarge".
        QString status;
        // Whether the filter passed over it: only its name is given.
        bool passedOver = false;
    };

    // The kind of archive a file name says (.zip, .7z, .gz in any case), or nothing.
    static std::optional<Kind> kindOf(QByteArrayView fileName);
    // Whether a member of this name is an archive that is not opened.
    static bool isNestedArchive(QByteArrayView memberName);

    // Reads through the system's libarchive, bound at the first archive opened.
    ArchiveReader();
    // Reads through the binding given, which must outlive the reader.
    explicit ArchiveReader(const LibArchive &library);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Opens the archive file at path (bytes in the file system's encoding).
    // On failure returns false with *problem set to one line; where libarchive
    // cannot be loaded, that line is LibArchive's problem().
    bool openFile(const QByteArray &path, Kind kind, QString *problem);
    // Opens an archive held in memory, which must outlive the reader; a .gz
    // member is called gzipName.
    bool openMemory(QByteArrayView data, Kind kind, const QByteArray &gzipName, QString *problem);

    // Members are inflated at most to limit bytes, RomImage::ReadCapacity
    // unless set.
    void setMemberLimit(qsizetype limit) { m_limit = limit; }
    // Only members whose name wanted takes are read; the others are given
    // passed over, neither inflated nor judged.
    void setFilter(std::function<bool(QByteArrayView name)> wanted) { m_wanted = std::move(wanted); }

    // The next member, or nothing at the end. After a member whose problem
    // ends the archive, nothing follows.
    std::optional<Member> next();
    // Whether any member has been given.
    bool gaveMember() const { return m_given > 0; }

private:
    bool start(Kind kind, QString *problem);
    bool finishOpen(int result, QString *problem);
    // Reads the current member's data into member.bytes, or sets its problem;
    // claimedSize is the size the archive gives for it, or -1.
    void readData(Member &member, qint64 claimedSize);
    QString errorText() const;

    const LibArchive *m_library = nullptr;
    archive *m_archive = nullptr;
    Kind m_kind = Kind::Zip;
    QByteArray m_gzipName;
    bool m_ended = false;
    qsizetype m_given = 0;
    std::function<bool(QByteArrayView name)> m_wanted;
    qsizetype m_limit;
};

#endif
