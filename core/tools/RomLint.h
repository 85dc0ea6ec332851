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
    //   title-unprintable      a title byte before its padding is neither printable
    //                          ASCII (0x20-0x7E) nor half-width katakana (0xA1-0xDF)
    //   title-zero-padded      the title is padded with zero bytes, not spaces
    //   library-refuses        one of the first four reserved bytes (header offsets
    //                          20 to 23) is not zero, so the library will not load
    //                          the image (emulators do)
    //   reserved-nonzero       the fifth reserved byte (header offset 24) is not zero
    //   unknown-maker          the maker code is not in the manufacturer table
    //   rom-id-format          the ROM ID is not "V", two capital letters or digits
    //                          and a region letter
    //   reset-vector-erased    the last 16 bytes, where the CPU starts, are all
    //                          0xFF or all 0x00
    // The header checks are left out for an image too short to hold a header.
    static QList<LintWarning> check(QByteArrayView image);
    // The names above, in that order.
    static const QStringList &warningNames();

    // The region letters of ROM IDs: Japan, the USA, Europe and the others
    // Nintendo's game codes use.
    static constexpr QStringView RegionLetters = u"JEPADFIKSU";
};

#endif
