// Checks of an image that a build or a collection wants clean: each finding
// has a short stable name a script can match and one line for a reader.
#ifndef ROMLINT_H
#define ROMLINT_H

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

struct LintWarning
{
    QString name;    // stable, such as "size-not-power-of-two"
    QString message; // one short English line

    bool operator==(const LintWarning &) const = default;
};

class RomLint
{
public:
    // Every finding, in this order:
    //   size-not-power-of-two  the image size is not a power of two
    //   size-range             the image is below 1 KiB, above 16 MiB or not a
    //                          multiple of 4 bytes: the console and the common
    //                          emulators do not load it
    //   title-unprintable      a title byte before its padding is neither printable
    //                          ASCII (0x20-0x7E) nor half-width katakana (0xA1-0xDF)
    //   title-zero-padded      the title is padded with zero bytes, not spaces
    //   library-refuses        one of the first four reserved bytes (header offsets
    //                          20 to 23) is not zero, so the library will not load
    //                          the image (emulators do)
    //   reserved-nonzero       the fifth reserved byte (header offset 24) is not zero
    //   unknown-maker          the maker code is neither in the manufacturer
    //                          table nor a homebrew maker code (HomebrewCodes)
    //   rom-id-format          the ROM ID is not "V" and three capital letters or
    //                          digits (the last is a region letter on commercial
    //                          releases; homebrew uses others, such as "M")
    //   template-id            the maker code and ROM ID are an engine template's
    //                          placeholder, which many games share
    //   commercial-id          the ROM ID is a commercial release's
    //                          (CommercialReleases) but the image is none of its
    //                          known dumps
    //   byte-swapped           the header reads as one only with each byte pair
    //                          swapped, as some cartridge readers write images
    //   reset-vector-erased    the last 16 bytes, where the CPU starts, are all
    //                          0xFF or all 0x00
    // The header checks are left out for an image too short to hold a header.
    static QList<LintWarning> check(QByteArrayView image);
    // The names above, in that order.
    static const QStringList &warningNames();

    // The sizes the console and the common emulators load.
    static constexpr qsizetype SmallestLoadedSize = 1024;
    static constexpr qsizetype LargestLoadedSize = 16 * 1024 * 1024;
};

#endif
