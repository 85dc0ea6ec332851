// The display entry points: the message of DisplayVbTiles32 and the picture
// fills of the others, and the refusal of pictures that are too small.
#include "TamaroExports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t pictureWords = 86016; // 384 x 224
constexpr uint32_t canary = 0xDEADBEEF;
constexpr uint32_t red = 0x00FF0000;

using FillExport = decltype(::DisplayVbTiles16);

struct FillName {
    const char *name;
    FillExport *function;
};

std::vector<FillName> redFills()
{
    return {{"DisplayVbTiles16", TAMARO_EXPORT(DisplayVbTiles16)},
            {"DisplayVbTiles15", TAMARO_EXPORT(DisplayVbTiles15)},
            {"DisplayVbTiles8", TAMARO_EXPORT(DisplayVbTiles8)},
            {"DisplayVbTiles4", TAMARO_EXPORT(DisplayVbTiles4)}};
}

// A picture with room for `words` words, held in a heap block that has
// `spare` canary words after them (0 for none: then AddressSanitizer sees any
// write past the picture).
struct Picture {
    Picture(size_t words, size_t spare = 0)
        : storage(words + spare, canary), descriptor{storage.data(), static_cast<int32_t>(words)}
    {
    }
    TamaroPicture **ref() { return &pointer; }
    std::vector<uint32_t> storage;
    TamaroPicture descriptor;
    TamaroPicture *pointer = &descriptor;
};

TEST(DisplayVbTiles, RedFillsUnderEveryName)
{
    for (const FillName &fill : redFills()) {
        SCOPED_TRACE(fill.name);
        ASSERT_TRUE(fill.function);
        Picture picture(pictureWords + 5);
        EXPECT_EQ(fill.function(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, picture.ref()), 0);
        for (size_t i = 0; i < picture.storage.size(); ++i)
            ASSERT_EQ(picture.storage[i], i < pictureWords ? red : canary) << "word " << i;
    }
}

TEST(DisplayVbTiles, TwentyFourRepeatsArgumentsNineToSix)
{
    const auto fill = TAMARO_EXPORT(DisplayVbTiles24);
    ASSERT_TRUE(fill);
    // The arguments it does not read differ between the two calls and change nothing.
    for (const int32_t other : {0, -1}) {
        SCOPED_TRACE("other arguments " + std::to_string(other));
        Picture picture(pictureWords + 5);
        EXPECT_EQ(fill(other, other, other, other, other, 6, 7, 8, 9, other, other, picture.ref()), 0);
        const uint32_t group[4] = {9, 8, 7, 6};
        for (size_t i = 0; i < picture.storage.size(); ++i)
            ASSERT_EQ(picture.storage[i], i < pictureWords ? group[i % 4] : canary) << "word " << i;
    }
    // Full 32-bit values travel unchanged.
    Picture picture(pictureWords);
    EXPECT_EQ(fill(0, 0, 0, 0, 0, INT32_MIN, -1, 0x7FFFFFFF, 0x00FF00FF, 0, 0, picture.ref()), 0);
    EXPECT_EQ(picture.storage[0], 0x00FF00FFu);
    EXPECT_EQ(picture.storage[1], 0x7FFFFFFFu);
    EXPECT_EQ(picture.storage[2], 0xFFFFFFFFu);
    EXPECT_EQ(picture.storage[pictureWords - 1], 0x80000000u);
}

// A picture of exactly 86016 words is filled to its last word; one word fewer,
// or no picture at all, is refused without a single write.
TEST(DisplayVbTiles, ExactPictureFilledSmallerOrMissingRefused)
{
    std::vector<FillName> fills = redFills();
    fills.push_back({"DisplayVbTiles24", TAMARO_EXPORT(DisplayVbTiles24)});
    for (const FillName &fill : fills) {
        SCOPED_TRACE(fill.name);
        ASSERT_TRUE(fill.function);

        Picture exact(pictureWords);
        EXPECT_EQ(fill.function(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, exact.ref()), 0);
        EXPECT_NE(exact.storage.back(), canary);

        for (const int32_t words : {int32_t(pictureWords - 1), 0, -1, INT32_MIN}) {
            SCOPED_TRACE("room for " + std::to_string(words) + " words");
            Picture small(pictureWords - 1, 64);
            small.descriptor.words = words;
            EXPECT_EQ(fill.function(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, small.ref()), -1);
            EXPECT_EQ(small.storage, std::vector<uint32_t>(pictureWords - 1 + 64, canary));
        }

        Picture noData(pictureWords);
        noData.descriptor.data = nullptr;
        EXPECT_EQ(fill.function(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, noData.ref()), -1);
        TamaroPicture *noDescriptor = nullptr;
        EXPECT_EQ(fill.function(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, &noDescriptor), -1);
        EXPECT_EQ(fill.function(0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, nullptr), -1);
    }
}

// What the message hook saw.
struct Shown {
    int calls = 0;
    std::string text;
    std::string title;
};
Shown shown;

int32_t recordingHook(const char *text, const char *title)
{
    ++shown.calls;
    shown.text = text;
    shown.title = title;
    return 7; // any answer comes back unchanged
}

class DisplayVbTiles32Test : public testing::Test {
protected:
    void SetUp() override
    {
        show = TAMARO_EXPORT(DisplayVbTiles32);
        setHook = TAMARO_EXPORT(SetVbMessageHook);
        ASSERT_TRUE(show && setHook);
        shown = {};
    }
    void TearDown() override
    {
        if (setHook)
            setHook(nullptr);
    }
    decltype(::DisplayVbTiles32) *show = nullptr;
    decltype(::SetVbMessageHook) *setHook = nullptr;
};

TEST_F(DisplayVbTiles32Test, NonzeroTwelfthArgumentShowsTheMessage)
{
    setHook(recordingHook);
    for (const int32_t twelfth : {1, -1, INT32_MIN}) {
        shown = {};
        EXPECT_EQ(show(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, twelfth), 7);
        EXPECT_EQ(shown.calls, 1);
        EXPECT_EQ(shown.text, "At least it exists.");
        EXPECT_EQ(shown.title, "");
    }
}

TEST_F(DisplayVbTiles32Test, ZeroTwelfthArgumentShowsNothing)
{
    setHook(recordingHook);
    EXPECT_EQ(show(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), 0);
    EXPECT_EQ(shown.calls, 0);

    setHook(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(show(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DisplayVbTiles32Test, WithoutHookWritesOneLineToStandardErrorAndAnswersOk)
{
    setHook(recordingHook);
    setHook(nullptr); // removing a hook goes back to standard error
    testing::internal::CaptureStderr();
    EXPECT_EQ(show(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "At least it exists.\n");
    EXPECT_EQ(shown.calls, 0);
}

} // namespace
