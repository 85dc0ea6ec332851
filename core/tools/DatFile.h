// A Logiqx XML DAT file, the form collectors' databases of known-good dumps
// come in: <datafile> holds <game> (or <machine>) elements, each with <rom>
// elements naming a file with its size and digests.
#ifndef DATFILE_H
#define DATFILE_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class QIODevice;
struct RomDigests;

class DatFile
{
public:
    // One <rom> element with the name of the game that holds it. The digests
    // are lower-case hex, empty when the element has none; size is -1 when the
    // element gives none.
    struct Entry
    {
        QString game;
        QString rom;
        qint64 size = -1;
        QByteArray crc32, md5, sha1, sha256;
    };

    // Larger files are refused unread.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // Longer names are refused; real ones are a few dozen characters.
    static constexpr qsizetype MaxNameLength = 4096;
    // More <rom> elements than this are refused, so a small file cannot
    // make a huge list.
    static constexpr qsizetype MaxEntries = 1000000;

    // Reads the DAT at path. Anything but a regular file (a folder, a FIFO, a
    // device) is refused before it is opened, so nothing blocks. On failure
    // returns nothing and sets *error (when error is not null) to one line,
    // such as "line 12: the size \"-1\" is not a number of bytes".
    static std::optional<DatFile> read(const QString &path, QString *error);
    // The same for a path given as the bytes the file system takes, which
    // need not be text.
    static std::optional<DatFile> read(const QByteArray &nativePath, QString *error);
    // Reads a DAT from an open device, at most MaxFileSize bytes of it.
    static std::optional<DatFile> readFrom(QIODevice &device, QString *error);
    // Parses DAT text already in memory.
    static std::optional<DatFile> parse(const QByteArray &text, QString *error);

    // The first entry of the given size whose digests equal those given: every
    // digest both sides have must match, and at least one must be compared.
    // Null when none does.
    const Entry *find(qint64 size, const RomDigests &digests) const;

    const QList<Entry> &entries() const { return m_entries; }
    // The <name> of the file's <header>; empty when it has none.
    const QString &name() const { return m_name; }

private:
    QList<Entry> m_entries;
    QString m_name;
    // Entry positions by size, in file order for each size.
    QHash<qint64, QList<qsizetype>> m_bySize;
};

#endif
