// Everything the program reports about one loaded image: its size, the header's
// fields and bytes, the two checksums, the mirroring and, when asked, the file
// digests and the DAT entry they match. Computed once; each front end formats
// the same fields its own way (tamaro info as text lines or as JSON), beside
// the file name as that front end was given it.
#ifndef IMAGEREPORT_H
#define IMAGEREPORT_H

#include "DatMatch.h"
#include "RomDigests.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

class DatSet;
class HeaderDocument;

class ImageReport
{
public:
    // What to work out beyond the header and the checksums.
    struct Options
    {
        // The four file digests.
        bool digests = false;
        // The DATs the image is looked up in; none when null or empty.
        const DatSet *dats = nullptr;
    };

    // The report of the document's loaded image. Throws RomLibraryError when
    // the library cannot be used (the checksums come from it), or when the
    // digests are asked for and libcrypto cannot be loaded (its one line).
    static ImageReport of(HeaderDocument &document, const Options &options);

    int32_t size = 0;
    // The size as the window shows it: "2048 Bytes  (0.015625 MBit)".
    QString sizeText;
    // Where the header starts, counted from the image's first byte.
    int32_t headerOffset = 0;

    // The title, one character per header byte, without trailing spaces.
    QString title;
    // The title as the console's software and emulators read it (Shift-JIS).
    QString titleShiftJis;
    // The title's 20 bytes as they are.
    QByteArray titleBytes;
    QString titleRomaji;

    QString maker;
    // The name of the maker the code belongs to, from the manufacturer table
    // or else the homebrew codes; nothing for a code in neither.
    std::optional<QString> makerName;
    // Whether that name is a homebrew code's (the code is not in the table).
    bool makerHomebrew = false;
    QString romId;
    int version = 0;
    // "1." and the version byte in decimal.
    QString versionText;
    // The first four reserved bytes (header offsets 20 to 23), which the
    // library's loader requires to be zero.
    QByteArray reservedBytes;
    // The fifth reserved byte, the one the loader does not check.
    uint8_t reservedByte = 0;

    // The identification checksums, eight hexadecimal digits each.
    QByteArray checksumWithHeader;
    QByteArray checksumWithoutHeader;

    // The smallest part the image repeats (RomMirror::smallestPart), and how
    // many copies of it make the image; 0 and 0 when there is none.
    qint64 mirrorPart = 0;
    qint64 mirrorCopies = 0;

    // The file digests, when asked for.
    std::optional<RomDigests> digests;
    // Whether DATs were searched, and the entry the image matches and how, if
    // any. The entry lies in the DAT set of the options, which outlives the report.
    bool datSearched = false;
    std::optional<DatMatch> datMatch;
};

#endif
