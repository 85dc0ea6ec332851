/*
 * Checks a ROM image for problems and returns them as warnings, each pairing one of the names in
 * warningNames() with a one-line message. It first checks the image's size. When the size leaves
 * room for a header, it then checks the header's title, reserved bytes, maker code and ROM ID, a
 * placeholder pair of codes from a template, a commercial release's code on an image that is not
 * that release, and byte-swapped words. Last it checks the 16 bytes where the CPU starts. The
 * checks do not depend on each other, and warnings appear in the order the checks run.
 */
#include "RomLint.h"

#include "CommercialReleases.h"
#include "HeaderCharset.h"
#include "HomebrewCodes.h"
#include "ManufacturerTable.h"
#include "RomHeader.h"
#include "ShiftJis.h"

#include <algorithm>
#include <bit>

namespace {

// The warnings' names.
const QString SizeNotPowerOfTwo = QStringLiteral("size-not-power-of-two");
const QString SizeRange = QStringLiteral("size-range");
const QString TitleUnprintable = QStringLiteral("title-unprintable");
const QString TitleZeroPadded = QStringLiteral("title-zero-padded");
const QString LibraryRefuses = QStringLiteral("library-refuses");
const QString ReservedNonzero = QStringLiteral("reserved-nonzero");
const QString UnknownMaker = QStringLiteral("unknown-maker");
const QString RomIdFormat = QStringLiteral("rom-id-format");
const QString TemplateId = QStringLiteral("template-id");
const QString CommercialId = QStringLiteral("commercial-id");
const QString ByteSwapped = QStringLiteral("byte-swapped");
const QString ResetVectorErased = QStringLiteral("reset-vector-erased");

// The CPU starts at the last 16 bytes of the image.
constexpr qsizetype ResetVectorLength = 16;

// Always two upper-case hex digits: 0x0a gives "0x0A".
QString hexByte(uint8_t byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

// Header bytes for a message: quoted text when all are printable ASCII, else hex.
QString shown(QByteArrayView bytes)
{
    // Space through tilde count as printable; otherwise each byte is shown in hex, joined by
    // spaces, as in "0x00 0x1F".
    const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (printable)
        return u'"' + HeaderCharset::bytesToText(bytes) + u'"';
    QStringList hex;
    for (char c : bytes)
        hex.append(hexByte(uint8_t(c)));
    return hex.join(u' ');
}

bool isCapitalOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// "V" and three capital letters or digits.
bool isRomIdForm(QByteArrayView romId)
{
    // Only the first four bytes are read, so romId must hold at least four.
    return romId[0] == 'V' && isCapitalOrDigit(romId[1]) && isCapitalOrDigit(romId[2]) && isCapitalOrDigit(romId[3]);
}

// The title's length without its padding: the run of spaces and zero bytes at the end.
qsizetype unpaddedLength(QByteArrayView title)
{
    // Only trailing bytes count as padding: "AB C  " followed by two zero bytes gives 4, and the
    // inner space stays.
    qsizetype length = title.size();
    while (length > 0 && (title[length - 1] == ' ' || title[length - 1] == '\0'))
        --length;
    return length;
}

// Whether 32 bytes hold a header as builds write one: a title of printable
// ASCII or half-width katakana that is not all padding, zero reserved bytes, a
// maker code of printable ASCII and a ROM ID of the "V" form.
bool readsAsHeader(QByteArrayView header)
{
    const QByteArrayView title = header.sliced(RomHeader::TitleOffset, RomHeader::TitleLength);
    const qsizetype length = unpaddedLength(title);
    // A title made only of padding has length 0 and does not read as a header.
    if (length == 0 || !std::all_of(title.begin(), title.begin() + length, [](char c) { return ShiftJis::readsAsItself(uint8_t(c)); }))
        return false;
    const QByteArrayView reserved = header.sliced(RomHeader::ReservedOffset, RomHeader::ReservedLength);
    if (!std::all_of(reserved.begin(), reserved.end(), [](char c) { return c == '\0'; }))
        return false;
    const QByteArrayView maker = header.sliced(RomHeader::ManufacturerIdOffset, RomHeader::ManufacturerIdLength);
    // Unlike the title and shown(), a space is not accepted in the maker code.
    if (!std::all_of(maker.begin(), maker.end(), [](char c) { return c > 0x20 && c <= 0x7E; }))
        return false;
    return isRomIdForm(header.sliced(RomHeader::RomIdOffset, RomHeader::RomIdLength));
}

// The header with the bytes of each 16-bit word swapped. In an image of even
// size the header starts at an even offset, so its words are the image's words.
QByteArray swappedWords(QByteArrayView header)
{
    // With an odd number of bytes the last one stays where it is.
    QByteArray swapped = header.toByteArray();
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    return swapped;
}

void checkTitle(QByteArrayView title, QList<LintWarning> &warnings)
{
    const qsizetype length = unpaddedLength(title);
    // Any zero byte in the trailing padding counts, even when it is mixed with spaces; a title
    // without padding yields an empty slice and no warning.
    const bool zeroPadded = title.sliced(length).contains('\0');
    // Only the first byte that is neither printable ASCII nor half-width katakana is reported,
    // numbered from 1.
    for (qsizetype i = 0; i < length; ++i) {
        if (!ShiftJis::readsAsItself(uint8_t(title[i]))) {
            warnings.append({TitleUnprintable,
                             QStringLiteral("title byte %1 is %2, neither printable ASCII nor half-width katakana")
                                 .arg(i + 1)
                                 .arg(hexByte(uint8_t(title[i])))});
            break;
        }
    }
    if (zeroPadded) {
        warnings.append({TitleZeroPadded,
                         QStringLiteral("the title is padded with zero bytes, not spaces")});
    }
}

} // namespace

const QStringList &RomLint::warningNames()
{
    static const QStringList names{SizeNotPowerOfTwo, SizeRange,    TitleUnprintable, TitleZeroPadded, LibraryRefuses,
                                   ReservedNonzero,   UnknownMaker, RomIdFormat,      TemplateId,      CommercialId,
                                   ByteSwapped,       ResetVectorErased};
    return names;
}

QList<LintWarning> RomLint::check(QByteArrayView image)
{
    QList<LintWarning> warnings;
    const qsizetype size = image.size();
    // std::has_single_bit(0) is false, so an empty image also gets this warning.
    if (!std::has_single_bit(quint64(size))) {
        warnings.append({SizeNotPowerOfTwo,
                         QStringLiteral("the image is %1 bytes, not a power of two").arg(size)});
    }
    // A size that is too small, too large or not a multiple of four gets one shared warning.
    if (size < SmallestLoadedSize || size > LargestLoadedSize || size % 4 != 0) {
        warnings.append({SizeRange,
                         QStringLiteral("the image is %1 bytes; the console and emulators load 1 KiB to 16 MiB "
                                        "in whole 4-byte words")
                             .arg(size)});
    }

    // The size is capped at INT32_MAX before the cast, so a larger image cannot wrap around into a
    // small or negative int32. An image too small for a header skips every header check.
    if (RomHeader::fits(int32_t(std::min<qsizetype>(size, INT32_MAX)))) {
        const QByteArrayView header = RomHeader::bytesIn(image);
        checkTitle(header.sliced(RomHeader::TitleOffset, RomHeader::TitleLength), warnings);

        // The library's loader refuses an image whose first four reserved bytes
        // are not all zero; emulators load it.
        const QByteArrayView checked = header.sliced(RomHeader::ReservedOffset, RomHeader::FifthReservedOffset - RomHeader::ReservedOffset);
        if (std::any_of(checked.begin(), checked.end(), [](char c) { return c != 0; })) {
            warnings.append({LibraryRefuses,
                             QStringLiteral("the reserved bytes at header offsets %1 to %2 are %3, not all zero: the "
                                            "library refuses to load the image (emulators load it)")
                                 .arg(RomHeader::ReservedOffset)
                                 .arg(RomHeader::FifthReservedOffset - 1)
                                 .arg(shown(checked))});
        }

        // The fifth reserved byte lies outside the range the library checks, so it gets a warning
        // of its own.
        if (const uint8_t reserved = uint8_t(header[RomHeader::FifthReservedOffset]); reserved != 0) {
            warnings.append({ReservedNonzero,
                             QStringLiteral("the fifth reserved byte (header offset %1) is %2, not zero")
                                 .arg(RomHeader::FifthReservedOffset)
                                 .arg(hexByte(reserved))});
        }

        const QByteArrayView maker = header.sliced(RomHeader::ManufacturerIdOffset, RomHeader::ManufacturerIdLength);
        const QString makerText = HeaderCharset::bytesToText(maker);
        // A maker code counts as unknown only when neither the manufacturer table nor the homebrew
        // codes know it.
        if (ManufacturerTable::find(makerText) < 0 && HomebrewCodes::makerName(makerText).isEmpty()) {
            warnings.append({UnknownMaker,
                             QStringLiteral("the maker code %1 is not in the manufacturer table").arg(shown(maker))});
        }

        const QByteArrayView romId = header.sliced(RomHeader::RomIdOffset, RomHeader::RomIdLength);
        const QString romIdText = HeaderCharset::bytesToText(romId);
        // The text of the ROM ID is still used for the lookups below even when its form is wrong.
        if (!isRomIdForm(romId)) {
            warnings.append({RomIdFormat,
                             QStringLiteral("the ROM ID %1 is not \"V\" and three capital letters or digits")
                                 .arg(shown(romId))});
        }

        if (const QStringView engine = HomebrewCodes::templateEngine(makerText, romIdText); !engine.isEmpty()) {
            warnings.append({TemplateId,
                             QStringLiteral("the maker code %1 and ROM ID %2 are the %3 template's placeholder, "
                                            "which many games share: give the game its own")
                                 .arg(shown(maker), shown(romId), engine)});
        }

        // A known dump, or copies of one that fill the image, keeps its own code without a
        // warning.
        if (const CommercialRelease *release = CommercialReleases::findCode(romIdText);
            release && !CommercialReleases::isKnownDump(image, romIdText)) {
            warnings.append({CommercialId,
                             QStringLiteral("the ROM ID %1 is that of the commercial release \"%2\", but the image "
                                            "is none of its dumps: emulators apply that game's fixes to it")
                                 .arg(shown(romId), release->title)});
        }

        // Requires the header to fail as it stands and pass when swapped, so a header that already
        // reads correctly is never flagged.
        if (size % 2 == 0 && !readsAsHeader(header) && readsAsHeader(swappedWords(header))) {
            warnings.append({ByteSwapped,
                             QStringLiteral("the header reads as one only with each byte pair swapped: "
                                            "the image looks byte-swapped in 16-bit words")});
        }
    }

    if (size >= ResetVectorLength) {
        const QByteArrayView vector = image.last(ResetVectorLength);
        // All 16 bytes cannot equal both values at once, so at most one of these warnings is
        // added.
        for (const char erased : {'\xFF', '\0'}) {
            if (std::all_of(vector.begin(), vector.end(), [erased](char c) { return c == erased; })) {
                warnings.append({ResetVectorErased,
                                 QStringLiteral("the last 16 bytes, where the CPU starts, are all %1: the image cannot start")
                                     .arg(hexByte(uint8_t(erased)))});
            }
        }
    }
    return warnings;
}
