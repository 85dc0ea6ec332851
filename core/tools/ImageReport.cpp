/*
 * Fills an ImageReport from a loaded HeaderDocument. The size and header position come from the
 * image, and the fields and checksums from the document, along with raw slices of the header
 * bytes. It adds the maker's name from the manufacturer table or the homebrew codes, and the
 * mirroring. When the options ask for them, it also computes the digests and a DAT lookup.
 */
#include "ImageReport.h"

#include "DatSet.h"
#include "HeaderDocument.h"
#include "HomebrewCodes.h"
#include "ManufacturerTable.h"
#include "RomLibrary.h"
#include "RomMirror.h"
#include "RomSizeText.h"
#include "ShiftJis.h"
#include "TitleToRomaji.h"

ImageReport ImageReport::of(HeaderDocument &document, const Options &options)
{
    const RomImage &image = document.image();
    const QByteArrayView bytes = image.view();
    const QByteArrayView header = RomHeader::bytesIn(bytes);
    const HeaderDocument::Fields fields = document.fields();

    ImageReport report;
    report.size = image.length;
    report.sizeText = romSizeText(image.length);
    report.headerOffset = RomHeader::offsetIn(image.length);

    report.title = fields.title;
    // The title is decoded again from the header's raw title bytes, not from fields.title.
    // Shift-JIS reads two-byte characters that a one-character-per-byte title splits apart.
    report.titleShiftJis = ShiftJis::decode(RomHeader::read(image).Title);
    report.titleBytes = header.sliced(RomHeader::TitleOffset, RomHeader::TitleLength).toByteArray();
    report.titleRomaji = titleToRomajiText(fields.title);

    report.maker = fields.manufacturerId;
    // The table is consulted first, so a code found in both gets the table's name and
    // makerHomebrew stays false.
    if (const int row = ManufacturerTable::find(fields.manufacturerId); row >= 0) {
        report.makerName = ManufacturerTable::rows()[row].name.trimmed().toString();
    } else if (const QStringView homebrew = HomebrewCodes::makerName(fields.manufacturerId); !homebrew.isEmpty()) {
        report.makerName = homebrew.toString();
        report.makerHomebrew = true;
    }
    report.romId = fields.romId;
    report.version = fields.version;
    report.versionText = HeaderDocument::versionText(fields.version);
    // Covers the offsets from ReservedOffset up to, but not including, the fifth reserved byte,
    // which is read separately below.
    report.reservedBytes = header.sliced(RomHeader::ReservedOffset, RomHeader::FifthReservedOffset - RomHeader::ReservedOffset)
                               .toByteArray();
    report.reservedByte = uint8_t(header[RomHeader::FifthReservedOffset]);

    report.checksumWithHeader = document.checksum(HeaderDocument::Checksum::WithHeader);
    report.checksumWithoutHeader = document.checksum(HeaderDocument::Checksum::WithoutHeader);

    report.mirrorPart = RomMirror::smallestPart(bytes);
    // For example, a 4096-byte image whose smallest repeating part is 1024 bytes gives 4 copies;
    // with no part, copies is 0.
    report.mirrorCopies = report.mirrorPart > 0 ? image.length / report.mirrorPart : 0;

    if (options.digests) {
        // Checked before computing, so the whole report fails with the library's one-line reason
        // instead of returning without digests.
        if (const QString problem = RomDigests::unavailable(); !problem.isEmpty())
            throw RomLibraryError(problem.toStdString());
        report.digests = RomDigests::compute(bytes);
    }
    if (options.dats && !options.dats->isEmpty()) {
        report.datSearched = true;
        // The digests are passed along with the bytes when they were computed, and null when they
        // were not asked for.
        report.datMatch = options.dats->match(bytes, report.digests ? &*report.digests : nullptr);
    }
    return report;
}
