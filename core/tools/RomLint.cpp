/*
 * Checks an image's bytes and returns its findings as LintWarning values, each a stable name and a
 * one-line message. check() runs three groups in a fixed order: the size test, then the header
 * tests (only when RomHeader::fits accepts the size), then the reset-vector test on the last 16
 * bytes. Each group appends to one list, so warnings come out in the order warningNames() lists
 * them. The names are file-scope constants shared by check() and warningNames(), so a script
 * matching a name sees the same text in both. hexByte and shown turn header bytes into message
 * text.
 */
#include "RomLint.h"

#include "HeaderCharset.h"
#include "ManufacturerTable.h"
#include "RomHeader.h"
#include "ShiftJis.h"

#include <algorithm>
#include <bit>

namespace {

// The warnings' names.
const QString SizeNotPowerOfTwo = QStringLiteral("size-not-power-of-two");
const QString TitleUnprintable = QStringLiteral("title-unprintable");
const QString TitleZeroPadded = QStringLiteral("title-zero-padded");
const QString LibraryRefuses = QStringLiteral("library-refuses");
const QString ReservedNonzero = QStringLiteral("reserved-nonzero");
const QString UnknownMaker = QStringLiteral("unknown-maker");
const QString RomIdFormat = QStringLiteral("rom-id-format");
const QString ResetVectorErased = QStringLiteral("reset-vector-erased");

// The CPU starts at the last 16 bytes of the image.
constexpr qsizetype ResetVectorLength = 16;

// Two upper-case hex digits after "0x": 0x5 gives "0x05" and 0xab gives "0xAB".
QString hexByte(uint8_t byte)
{
    return QStringLiteral("0x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

// Header bytes for a message: quoted text when all are printable ASCII, else hex.
QString shown(QByteArrayView bytes)
{
    // An empty view passes std::all_of and so shows as two quotes.
    const bool printable = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    if (printable)
        return u'"' + HeaderCharset::bytesToText(bytes) + u'"';
    // Any byte outside 0x20-0x7E switches the whole field to hex: bytes 0x41 0x01 give "0x41
    // 0x01", not a quoted "A".
    QStringList hex;
    for (char c : bytes)
        hex.append(hexByte(uint8_t(c)));
    return hex.join(u' ');
}

bool isCapitalOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

void checkTitle(QByteArrayView title, QList<LintWarning> &warnings)
{
    // The padding is the run of spaces and zero bytes at the end.
    qsizetype length = title.size();
    bool zeroPadded = false;
    // Scans back over a mixed run of spaces and zeros, for example "ABC \0 ": length stops at 3
    // and zeroPadded is set because one zero byte lies in the run. A zero byte before the last
    // non-padding byte is not padding and is left to the loop below.
    while (length > 0 && (title[length - 1] == ' ' || title[length - 1] == '\0')) {
        zeroPadded = zeroPadded || title[length - 1] == '\0';
        --length;
    }
    // Only bytes before the padding are tested, and the break limits this to one warning, for the
    // first bad byte, numbered from 1.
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
    // The order here must match the order in which check() appends. The static list is built on
    // the first call, and the returned reference stays valid after that.
    static const QStringList names{SizeNotPowerOfTwo, TitleUnprintable, TitleZeroPadded, LibraryRefuses, ReservedNonzero, UnknownMaker, RomIdFormat, ResetVectorErased};
    return names;
}

QList<LintWarning> RomLint::check(QByteArrayView image)
{
    QList<LintWarning> warnings;
    const qsizetype size = image.size();
    // std::has_single_bit(0) is false, so an empty image gets this warning, while a 1-byte image
    // (2 to the 0) does not.
    if (!std::has_single_bit(quint64(size))) {
        warnings.append({SizeNotPowerOfTwo,
                         QStringLiteral("the image is %1 bytes, not a power of two").arg(size)});
    }

    // The size is clamped to INT32_MAX so a larger image passes a value fits() can take instead of
    // one wrapped to a negative int32_t.
    if (RomHeader::fits(int32_t(std::min<qsizetype>(size, INT32_MAX)))) {
        const QByteArrayView header = RomHeader::bytesIn(image);
        checkTitle(header.sliced(RomHeader::TitleOffset, RomHeader::TitleLength), warnings);

        // The library's loader refuses an image whose first four reserved bytes
        // are not all zero; emulators load it.
        const QByteArrayView checked = header.sliced(RomHeader::ReservedOffset, RomHeader::FifthReservedOffset - RomHeader::ReservedOffset);
        // One warning covers all four bytes. The message shows them as text or as hex through
        // shown().
        if (std::any_of(checked.begin(), checked.end(), [](char c) { return c != 0; })) {
            warnings.append({LibraryRefuses,
                             QStringLiteral("the reserved bytes at header offsets %1 to %2 are %3, not all zero: the "
                                            "library refuses to load the image (emulators load it)")
                                 .arg(RomHeader::ReservedOffset)
                                 .arg(RomHeader::FifthReservedOffset - 1)
                                 .arg(shown(checked))});
        }

        // Kept apart from library-refuses because the loader only checks the first four bytes; an
        // image can get both warnings.
        if (const uint8_t reserved = uint8_t(header[RomHeader::FifthReservedOffset]); reserved != 0) {
            warnings.append({ReservedNonzero,
                             QStringLiteral("the fifth reserved byte (header offset %1) is %2, not zero")
                                 .arg(RomHeader::FifthReservedOffset)
                                 .arg(hexByte(reserved))});
        }

        const QByteArrayView maker = header.sliced(RomHeader::ManufacturerIdOffset, RomHeader::ManufacturerIdLength);
        // The maker bytes are turned into text before the lookup. A negative index from find means
        // no entry.
        if (ManufacturerTable::find(HeaderCharset::bytesToText(maker)) < 0) {
            warnings.append({UnknownMaker,
                             QStringLiteral("the maker code %1 is not in the manufacturer table").arg(shown(maker))});
        }

        const QByteArrayView romId = header.sliced(RomHeader::RomIdOffset, RomHeader::RomIdLength);
        // For example "VBJE" passes: 'V', then 'B' and 'J' are capitals, then 'E' is a region
        // letter. "Vbje" fails on the lower-case letters. The byte goes through uint8_t so a byte
        // such as 0xC1 becomes U+00C1 rather than a sign-extended code unit.
        const bool wellFormed = romId[0] == 'V' && isCapitalOrDigit(romId[1]) && isCapitalOrDigit(romId[2]) &&
                                RegionLetters.contains(QChar(char16_t(uint8_t(romId[3]))));
        if (!wellFormed) {
            warnings.append({RomIdFormat,
                             QStringLiteral("the ROM ID %1 is not \"V\", two capital letters or digits and a region letter")
                                 .arg(shown(romId))});
        }
    }

    // Images shorter than 16 bytes skip this test. The 16 bytes cannot be all 0xFF and all 0x00 at
    // once, so the loop adds at most one warning.
    if (size >= ResetVectorLength) {
        const QByteArrayView vector = image.last(ResetVectorLength);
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
