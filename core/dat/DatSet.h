// The DAT files a run checks images against, and the matching of an image to
// their entries: by size and digests, directly or through mirroring, and by
// file name for an image whose bytes match nothing.
#ifndef DATSET_H
#define DATSET_H

#include "DatFile.h"
#include "DatMatch.h"
#include "RomDigests.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class DatSet
{
public:
    // The largest image a match builds by mirroring an image up to an entry's
    // size: the console's whole ROM address space.
    static constexpr qint64 MaxMirroredSize = 16 * 1024 * 1024;

    // Adds a DAT read from path (the path is kept for messages).
    void add(DatFile dat, const QString &path);

    qsizetype size() const { return m_dats.size(); }
    bool isEmpty() const { return m_dats.isEmpty(); }
    const DatFile &dat(qsizetype index) const { return m_dats[index]; }
    const QString &path(qsizetype index) const { return m_paths[index]; }
    // The entries of every DAT, in the order added.
    qsizetype entryCount() const;

    // The entry the image matches, every digest both sides have agreeing:
    // first an entry of the image's size; else an entry for a part the image
    // is copies of (the fewest copies first); else an entry that is copies of
    // the image (the fewest first, up to MaxMirroredSize). Null when none does.
    // The first such entry in the order of the DATs and their entries is the
    // match's; every other entry of the same ROM is in its others.
    // The match compares the header's game code with the entry's serials.
    // digests, when not null, are the image's own (RomDigests::compute over
    // all of it), used in place of computing them again.
    // Each size is told first by CRC32: the image's, its part's, or for copies
    // of the image one reckoned from the image's own (RomMirror::copiesCrc32).
    // Only bytes an entry of their size may be are hashed in full, and copies
    // are built only then.
    std::optional<DatMatch> match(QByteArrayView image, const RomDigests *digests = nullptr) const;

    // An entry whose ROM or game name is fileName's, without extensions and
    // case: for an image whose bytes match nothing, the entry it claims to be.
    // Null when none is.
    const DatFile::Entry *findByName(QStringView fileName) const;

    // The header's game code of an image: the ROM ID's four bytes, trailing
    // spaces and zero bytes cut; empty when the image is too small for a header.
    static QString gameCode(QByteArrayView image);
    // Whether code is one of the entry's game codes.
    static DatMatch::Serial compareSerial(const DatFile::Entry &entry, const QString &code);

private:
    // The entries of the given size matching bytes, across the DATs: the
    // first is the match's entry, the rest its others. known, when not null,
    // are the digests of bytes.
    std::optional<DatMatch> find(qint64 size, QByteArrayView bytes, const RomDigests *known = nullptr) const;
    // Whether an entry of this size in some DAT may be bytes of that CRC32.
    bool mayMatchCrc32(qint64 size, quint32 crc32) const;

    QList<DatFile> m_dats;
    QList<QString> m_paths;
    // The sizes the entries of every DAT have, each once, smallest first.
    QList<qint64> m_sizes;
    // Entries by name key (see findByName()): DAT index and entry position.
    QHash<QString, std::pair<qsizetype, qsizetype>> m_byName;
};

#endif
