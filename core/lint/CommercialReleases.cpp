#include "CommercialReleases.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// From MAME's software list of the console (hash/vboy.xml, CC0 data): each
// entry's serial ("VUE-VMCJ-JPN" gives the code "VMCJ"), the name of the
// release, and its ROM's size and CRC32. Entries without a serial (prototypes)
// and the unlicensed one (serial "VUE ANON") are left out; an entry whose
// serial names two regions is one row.
const std::array<CommercialRelease, 29> releases = {{
    {u"VBHE", u"Bound High!", 0x200000, 0xe81a3703},
    {u"VGPJ", u"Galactic Pinball", 0x100000, 0xc9710a36},
    {u"VH2E", u"Panic Bomber", 0x80000, 0x19bb2dfb},
    {u"VH2J", u"Tobidase! Panibon", 0x80000, 0x40498f5e},
    {u"VH3E", u"Vertical Force", 0x100000, 0x4c32ba5e},
    {u"VH3J", u"Vertical Force", 0x100000, 0x9e9b8b92},
    {u"VIMJ", u"Insmouse no Yakata", 0x100000, 0x83cb6a00},
    {u"VJBE", u"Jack Bros.", 0x100000, 0xa44de03c},
    {u"VJBJ", u"Jack Bros. no Meiro de Hiihoo!", 0x100000, 0xcab61e8b},
    {u"VJVJ", u"Virtual Lab", 0x100000, 0x8989fe0a},
    {u"VMCJ", u"Mario Clash", 0x100000, 0xa47de78c},
    {u"VMTJ", u"Mario's Tennis", 0x80000, 0x7ce7460d},
    {u"VNFE", u"Nester's Funky Bowling", 0x200000, 0xdf4d56b4},
    {u"VPBE", u"3-D Tetris", 0x100000, 0xbb71b522},
    {u"VREE", u"Red Alarm", 0x100000, 0xaa10a7b4},
    {u"VREJ", u"Red Alarm", 0x100000, 0x7e85c45d},
    {u"VSDJ", u"SD Gundam - Dimension War", 0x100000, 0x44788197},
    {u"VSPJ", u"Space Invaders - Virtual Collection", 0x80000, 0xfa44402d},
    {u"VSSJ", u"Space Squash", 0x80000, 0x60895693},
    {u"VTBJ", u"Teleroboxer", 0x100000, 0x36103000},
    {u"VTRJ", u"V-Tetris", 0x80000, 0x3ccb67ae},
    {u"VVBJ", u"Virtual Bowling", 0x100000, 0x20688279},
    {u"VVFJ", u"Virtual Fishing", 0x100000, 0x526cc969},
    {u"VVGE", u"Golf", 0x200000, 0x2199af41},
    {u"VVGJ", u"T&E Virtual Golf", 0x200000, 0x6ba07915},
    {u"VVPE", u"Virtual League Baseball", 0x100000, 0x736b40d6},
    {u"VVPJ", u"Virtual Pro Yakyuu '95", 0x100000, 0x9ba8bb5e},
    {u"VWCJ", u"Virtual Boy Wario Land", 0x200000, 0x133e9372},
    {u"VWEE", u"Waterworld", 0x200000, 0x82a95e51},
}};

uint32_t crc32Of(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto *data = reinterpret_cast<const Bytef *>(bytes.data());
    qsizetype left = bytes.size();
    while (left > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(left, 1 << 20));
        crc = crc32(crc, data, chunk);
        data += chunk;
        left -= chunk;
    }
    return uint32_t(crc);
}

// Whether the image is copies of its first part bytes; part divides the size.
bool isCopiesOf(QByteArrayView image, qint64 part)
{
    return std::memcmp(image.data(), image.data() + part, size_t(image.size() - part)) == 0;
}

} // namespace

std::span<const CommercialRelease> CommercialReleases::rows()
{
    return releases;
}

const CommercialRelease *CommercialReleases::findCode(QStringView code)
{
    for (const CommercialRelease &row : releases) {
        if (row.code == code)
            return &row;
    }
    return nullptr;
}

bool CommercialReleases::isKnownDump(QByteArrayView image, QStringView code)
{
    for (const CommercialRelease &row : releases) {
        if (row.code != code || image.size() < row.size || image.size() % row.size != 0)
            continue;
        if (isCopiesOf(image, row.size) && crc32Of(image.first(row.size)) == row.crc32)
            return true;
    }
    return false;
}
