// A DAT file: a collectors' database of known-good dumps, each entry naming a
// file with its size and digests. Three forms are read, told apart by their
// content: Logiqx XML (<datafile> with <game> or <machine> elements holding
// <rom> elements), clrmamepro text ("game ( name ... rom ( ... ) )"), and
// MAME's software lists (<softwarelist> with <software> elements). XML is
// read in the encoding its byte order mark or declaration gives, clrmamepro
// text as UTF-8 (a byte order mark or none). A DAT may come zipped, as DATs
// are downloaded: a .zip or .7z archive holding one DAT file (a member named
// .dat or .xml; other members are passed over), or a .gz of one, known by
// their first bytes.
#ifndef DATFILE_H
#define DATFILE_H

#include "DatEntry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;
struct RomDigests;

class DatFile
{
public:
    using Format = DatContents::Format;
    using Entry = DatEntry;
    using Contents = DatContents;

    static constexpr qint64 MaxFileSize = DatContents::MaxFileSize;
    static constexpr qsizetype MaxNameLength = DatContents::MaxNameLength;
    static constexpr qsizetype MaxEntries = DatContents::MaxEntries;
    static constexpr int MaxDepth = DatContents::MaxDepth;

    // Reads the DAT at path. Anything but a regular file (a folder, a FIFO, a
    // device) is refused before it is opened, so nothing blocks. On failure
    // returns nothing and sets *error (when error is not null) to one line,
    // such as "line 12: the size \"-1\" is not a number of bytes".
    static std::optional<DatFile> read(const QString &path, QString *error);
    // The same for a path given as the bytes the file system takes, which
    // need not be text.
    static std::optional<DatFile> read(const QByteArray &nativePath, QString *error);
    // Reads a DAT from an open device, at most MaxFileSize bytes of it; one
    // that says it holds more is refused unread.
    static std::optional<DatFile> readFrom(QIODevice &device, QString *error);
    // Parses a DAT already in memory, in whichever of the three forms it is,
    // or an archive holding one. A problem of the whole file has no line:
    // "the file is empty", "the archive holds 2 DAT files (.dat or .xml);
    // extract the one to use".
    static std::optional<DatFile> parse(const QByteArray &text, QString *error);

    explicit DatFile(Contents contents);

    // Every entry of the given size whose digests equal those given, in file
    // order: every digest both sides have must match, and at least one must
    // be compared. Empty when none does.
    QList<const Entry *> findAll(qint64 size, const RomDigests &digests) const;

    // Whether some entry has this size.
    bool hasSize(qint64 size) const { return m_bySize.contains(size); }
    // The sizes the entries have, smallest first.
    QList<qint64> sizes() const;
    // Whether an entry of this size may be bytes whose CRC32 is crc32: one
    // gives that CRC32, or one gives other digests and no CRC32 to tell by.
    // Bytes for which this is false match no entry of the size, unhashed.
    bool mayMatchCrc32(qint64 size, quint32 crc32) const;
    // The RomDigests kinds the entries of this size give, as flags: the
    // digests worth computing to compare with them.
    int digestKinds(qint64 size) const;

    const QList<Entry> &entries() const { return m_contents.entries; }
    // The DAT's own name (Logiqx <header><name>, clrmamepro's "name", a
    // software list's description); empty when it has none.
    const QString &name() const { return m_contents.name; }
    Format format() const { return m_contents.format; }

private:
    // The entries of one size. Each entry with a digest is also filed under
    // its strongest one (SHA-256, then SHA-1, MD5, CRC32), in lower case:
    // digests of every kind the size's entries give find a match by looking
    // each one up, not by going through every entry of the size (a set has
    // thousands of the same size).
    struct SizeIndex
    {
        int kinds = 0; // the RomDigests kinds these entries give
        QList<qsizetype> positions; // in file order
        QHash<QByteArray, QList<qsizetype>> byDigest[4]; // positions, in file order
        QSet<quint32> crc32s; // the CRC32s the entries give
        bool someWithoutCrc32 = false; // an entry gives other digests but no CRC32
    };

    Contents m_contents;
    QHash<qint64, SizeIndex> m_bySize;
};

#endif
