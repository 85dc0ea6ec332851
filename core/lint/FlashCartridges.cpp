#include "FlashCartridges.h"

#include "RomImage.h"

#include <algorithm>
#include <array>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 Mbit = RomImage::BytesPerMbit;

// Only cartridges whose needs are documented; each row names its source.
const std::array<FlashCartridge, 2> cartridges = {{
    // Planet Virtual Boy's FlashBoy review (virtual-boy.com/forums/t/flashboy-review):
    // 16 Mbit of flash holding one game; "games have to be padded to 16 MBit to
    // fill the whole chip".
    {u"FlashBoy", 16 * Mbit, 16 * Mbit, u"16 Mbit of flash; the image mirrored up to the full 16 Mbit"},
    // The maker's announcement on Planet Virtual Boy (virtual-boy.com/forums/r/1058084):
    // 32 Mbit of flash, games chosen from an SD card, "MrCART can load roms from
    // 256KB to 4MB"; smaller images fail to flash, and mirroring them up to
    // 256 KiB is the workaround given in the same thread.
    {u"MrCART", 32 * Mbit, 256 * KiB,
     u"loads from an SD card: images of 256 KiB to 4 MiB; a smaller one mirrored up to 256 KiB"},
}};

QString bytesAndMbit(qint64 bytes)
{
    if (bytes % Mbit == 0)
        return QStringLiteral("%1 bytes (%2 Mbit)").arg(bytes).arg(bytes / Mbit);
    return QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

std::span<const FlashCartridge> FlashCartridges::rows()
{
    return cartridges;
}

const FlashCartridge *FlashCartridges::find(QStringView name)
{
    for (const FlashCartridge &row : cartridges) {
        if (row.name.compare(name, Qt::CaseInsensitive) == 0)
            return &row;
    }
    return nullptr;
}

std::optional<qint64> FlashCartridges::paddedSize(const FlashCartridge &cartridge, qint64 imageSize, QString *error)
{
    if (imageSize > cartridge.capacity) {
        *error = QStringLiteral("the image is %1, larger than the %2 holds (%3)")
                     .arg(bytesAndMbit(imageSize), cartridge.name, bytesAndMbit(cartridge.capacity));
        return std::nullopt;
    }
    return std::max(imageSize, cartridge.minimumSize);
}
