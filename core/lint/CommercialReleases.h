// The game codes of the console's commercial releases and the CRC32 of each
// release's known dump, so a check can tell a homebrew image that reuses a
// commercial code from the commercial image itself.
#ifndef COMMERCIALRELEASES_H
#define COMMERCIALRELEASES_H

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <span>

struct CommercialRelease
{
    QStringView code;  // the header's ROM ID, such as "VMCJ"
    QStringView title; // the release's name
    qint64 size;       // the dump's length in bytes
    uint32_t crc32;    // the CRC32 of the whole dump
};

class CommercialReleases
{
public:
    // Every known dump, ordered by code.
    static std::span<const CommercialRelease> rows();

    // The first row whose code equals code exactly; nullptr when none does.
    static const CommercialRelease *findCode(QStringView code);

    // Whether image is one of the known dumps with this code: the dump itself,
    // or copies of it (a dump mirrored up to a flash cartridge's size).
    static bool isKnownDump(QByteArrayView image, QStringView code);
};

#endif
