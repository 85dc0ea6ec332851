/*
 * Checks that each known flash cartridge, found by name in any letter case, pads an image up to
 * the size it takes. A cartridge refuses an image larger than it holds, and its error gives both
 * sizes in bytes. One parameterised table covers both cartridges, and a separate test makes sure
 * names that only look like a known one find nothing.
 */
#include "FlashCartridges.h"

#include <gtest/gtest.h>

namespace {

constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * KiB;

struct CartCase
{
    const char *cartridge;
    qint64 imageSize;
    qint64 padded; // 0: refused
};

class FlashCartridgeTable : public testing::TestWithParam<CartCase>
{
};

} // namespace

TEST_P(FlashCartridgeTable, PadsUpToWhatTheCartridgeWantsAndRefusesWhatItCannotHold)
{
    const CartCase &c = GetParam();
    const FlashCartridge *cartridge = FlashCartridges::find(QString::fromLatin1(c.cartridge));
    ASSERT_NE(cartridge, nullptr) << c.cartridge;
    QString error;
    const std::optional<qint64> padded = FlashCartridges::paddedSize(*cartridge, c.imageSize, &error);
    if (c.padded == 0) {
        ASSERT_FALSE(padded.has_value());
        // Both sizes, in bytes.
        EXPECT_TRUE(error.contains(QString::number(c.imageSize))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::number(cartridge->capacity))) << error.toStdString();
    } else {
        EXPECT_EQ(padded, c.padded);
    }
}

// FlashBoy always takes 2 MiB: a 1 KiB or 512 KiB image is padded to it, and 4 MiB is refused.
// MrCART pads 128 KiB to 256 KiB and keeps 256 KiB, 1 MiB and 4 MiB as they are. It refuses 4 MiB
// plus 4 bytes. Lower-case names find the same cartridges.
INSTANTIATE_TEST_SUITE_P(Table, FlashCartridgeTable,
                         testing::Values(CartCase{"FlashBoy", 1024, 2 * MiB}, CartCase{"FlashBoy", 512 * KiB, 2 * MiB},
                                         CartCase{"flashboy", 2 * MiB, 2 * MiB}, CartCase{"FlashBoy", 4 * MiB, 0},
                                         CartCase{"MrCART", 128 * KiB, 256 * KiB}, CartCase{"mrcart", 256 * KiB, 256 * KiB},
                                         CartCase{"MrCART", 1 * MiB, 1 * MiB}, CartCase{"MrCART", 4 * MiB, 4 * MiB},
                                         CartCase{"MrCART", 4 * MiB + 4, 0}));

TEST(FlashCartridges, UnknownNamesAreNotGuessed)
{
    EXPECT_EQ(FlashCartridges::find(u"FlashBoy Plus"), nullptr);
    EXPECT_EQ(FlashCartridges::find(u"Flash"), nullptr);
    EXPECT_EQ(FlashCartridges::find(u""), nullptr);
}
