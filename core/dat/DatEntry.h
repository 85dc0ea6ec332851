// What a DAT file lists, as its readers make it: the ROMs with what each
// form says of the game that holds them. The readers fill a DatContents and
// DatFile indexes it, so the readers need nothing of DatFile.
#ifndef DATENTRY_H
#define DATENTRY_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct RomDigests;

// One ROM with what its format says of the game that holds it. The digests
// are lower-case hex, empty when the file gives none; size is -1 when it
// gives none. The other texts are empty when the format or the file has
// none (only software lists give an alternative title).
struct DatEntry
{
    QString game;
    QString rom;
    QString description;
    qint64 size = -1;
    QByteArray crc32, md5, sha1, sha256;
    // As the file lists them: "VUE-VGPJ-JPN", "VPBE".
    QStringList serials;
    // The header game codes the serials name ("VGPJ"); see DatFields::gameCode().
    QStringList gameCodes;
    QString year;
    QString publisher;
    QString altTitle;

    // Whether every digest both this entry and digests give is equal (in
    // either case), and there is at least one.
    bool sameDigests(const RomDigests &digests) const;
    // Whether other lists the same ROM: the same size, and every digest
    // both give equal, at least one of them.
    bool sameRom(const DatEntry &other) const;
};

// Every member is an implicitly shared Qt value or a number: a growing list
// of entries is moved by reallocation, never copied.
Q_DECLARE_TYPEINFO(DatEntry, Q_RELOCATABLE_TYPE);

// What a reader makes of a file, before the index is built, and the limits
// every reader keeps.
struct DatContents
{
    enum class Format { Logiqx, ClrMamePro, SoftwareList };

    // Larger files are refused unread, and so is a larger DAT in an archive.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // Longer names are refused; real ones are a few dozen characters.
    static constexpr qsizetype MaxNameLength = 4096;
    // More <rom> elements (or clrmamepro "rom" blocks) than this are refused,
    // so a small file cannot make a huge list: they are counted in the text
    // before any entry is made.
    static constexpr qsizetype MaxEntries = 1000000;
    // Deeper nesting (of elements, or of parentheses) than a DAT ever needs is
    // refused before a reader's stack grows with it.
    static constexpr int MaxDepth = 64;

    Format format = Format::Logiqx;
    QString name;
    QList<DatEntry> entries;
};

#endif
