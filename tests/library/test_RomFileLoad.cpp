// Loading image files through the exports LoadVbRom and LoadVbRom2, bound by
// name as the program binds them.
#include "test_RomFileSupport.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace romfile_test {
namespace {

// What the two loaders gave for one path.
struct Loaded
{
    TamaroLoadStatus status = -1;
    int error = -1; // errno after LoadVbRom
    int32_t length = -1;
    Bytes buffer;
    TamaroLoadStatus status2 = -1;
    int error2 = -1; // errno after LoadVbRom2
    std::optional<Bytes> string; // LoadVbRom2's bytes, when it returned a string
};

Loaded loadBoth(const std::string &path)
{
    Loaded result;
    auto load = TAMARO_EXPORT(LoadVbRom);
    auto load2 = TAMARO_EXPORT(LoadVbRom2);
    auto length = TAMARO_EXPORT(VbRomStringLength);
    auto release = TAMARO_EXPORT(FreeVbRomString);
    if (!load || !load2 || !length || !release)
        return result;

    result.buffer.assign(capacity, 0xEE);
    // A value no call gives, so a reason left from before shows.
    errno = 12345;
    result.status = load(path.c_str(), result.buffer.data(), &result.length);
    result.error = errno;

    errno = 12345;
    TamaroByteString image = load2(path.c_str(), &result.status2);
    result.error2 = errno;
    if (image) {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(image);
        const uint32_t size = length(image);
        result.string = Bytes(bytes, bytes + size);
        EXPECT_EQ(bytes[size], 0) << "no NUL after the last byte";
        release(image);
    }
    return result;
}

struct LoadCase
{
    const char *name;
    // Makes the file (or whatever stands at the path) in dir and returns the path.
    std::function<std::string(const TempDir &dir)> make;
    TamaroLoadStatus expected;  // from LoadVbRom
    TamaroLoadStatus expected2; // from LoadVbRom2
    int error = 0;              // errno after a failure: the system's reason, 0 for the file's contents
};

void PrintTo(const LoadCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string imageFile(const TempDir &dir, std::size_t length, std::size_t offsetFromEnd = 0, std::uint8_t value = 0)
{
    Bytes image = makeImage(length);
    if (offsetFromEnd)
        image[length - offsetFromEnd] = value;
    const std::string path = dir / "game.vb";
    writeFile(path, image);
    return path;
}

class RomFileLoad : public ::testing::TestWithParam<LoadCase>
{
};

// Each outcome of each loader. A success holds exactly the file's bytes; every
// failure gives length 1 with a zero first byte, and no string.
TEST_P(RomFileLoad, StatusAndBytes)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string path = GetParam().make(dir);
    const std::optional<Bytes> file = readFile(path);

    HangGuard guard(30);
    const Loaded loaded = loadBoth(path);

    EXPECT_EQ(loaded.status, GetParam().expected);
    if (loaded.status == LoadOk) {
        ASSERT_TRUE(file);
        ASSERT_EQ(loaded.length, int32_t(file->size()));
        EXPECT_TRUE(std::equal(file->begin(), file->end(), loaded.buffer.begin()));
    } else {
        EXPECT_EQ(loaded.length, 1);
        EXPECT_EQ(loaded.buffer[0], 0);
        EXPECT_EQ(loaded.error, GetParam().error) << std::strerror(loaded.error);
    }

    EXPECT_EQ(loaded.status2, GetParam().expected2);
    if (loaded.status2 == LoadOk) {
        ASSERT_TRUE(loaded.string);
        EXPECT_EQ(loaded.string, file);
    } else {
        EXPECT_FALSE(loaded.string);
        EXPECT_EQ(loaded.error2, GetParam().error) << std::strerror(loaded.error2);
    }
}

const LoadCase loadCases[] = {
    {"SmallestImage", [](const TempDir &d) { return imageFile(d, 545); }, LoadOk, LoadOk},
    {"FullImage", [](const TempDir &d) { return imageFile(d, capacity); }, LoadOk, LoadOk},
    {"OneByteOverCapacity", [](const TempDir &d) { return imageFile(d, capacity + 1); }, LoadReadFailed, LoadOk,
     EFBIG},
    {"FifthReservedByteSet", [](const TempDir &d) { return imageFile(d, 0x10000, 520, 0xFF); }, LoadOk, LoadOk},
    {"LastTitleByteSet", [](const TempDir &d) { return imageFile(d, 0x10000, 525, 0xFF); }, LoadOk, LoadOk},
    {"FirstReservedByteSet", [](const TempDir &d) { return imageFile(d, 0x10000, 524, 0x01); }, LoadBadReserved,
     LoadBadReserved},
    {"FourthReservedByteSet", [](const TempDir &d) { return imageFile(d, 545, 521, 0x80); }, LoadBadReserved,
     LoadBadReserved},
    {"HeaderSizeOnly", [](const TempDir &d) { return imageFile(d, 544); }, LoadTooSmall, LoadTooSmall},
    {"OneByte", [](const TempDir &d) { return imageFile(d, 1); }, LoadTooSmall, LoadTooSmall},
    {"EmptyFile", [](const TempDir &d) { return imageFile(d, 0); }, LoadEmpty, LoadEmpty},
    {"MissingFile", [](const TempDir &d) { return d / "missing.vb"; }, LoadEmpty, LoadEmpty, ENOENT},
    {"DanglingLink",
     [](const TempDir &d) {
         ::symlink("missing.vb", (d / "link.vb").c_str());
         return d / "link.vb";
     },
     LoadEmpty, LoadEmpty, ENOENT},
    {"LinkToImage",
     [](const TempDir &d) {
         imageFile(d, 0x1000);
         ::symlink("game.vb", (d / "link.vb").c_str());
         return d / "link.vb";
     },
     LoadOk, LoadOk},
    {"MissingFolder", [](const TempDir &d) { return d / "missing/game.vb"; }, LoadOpenFailed, LoadOpenFailed,
     ENOENT},
    {"Folder",
     [](const TempDir &d) {
         ::mkdir((d / "folder.vb").c_str(), 0755);
         return d / "folder.vb";
     },
     LoadOpenFailed, LoadOpenFailed, EISDIR},
    {"Fifo",
     [](const TempDir &d) {
         ::mkfifo((d / "fifo.vb").c_str(), 0644);
         return d / "fifo.vb";
     },
     LoadOpenFailed, LoadOpenFailed, EINVAL},
    {"Device", [](const TempDir &) { return std::string("/dev/zero"); }, LoadOpenFailed, LoadOpenFailed, EINVAL},
    {"FileNamedAsFolder", [](const TempDir &d) { return imageFile(d, 0x1000) + "/"; }, LoadOpenFailed,
     LoadOpenFailed, ENOTDIR},
    {"EmptyPath", [](const TempDir &) { return std::string(); }, LoadOpenFailed, LoadOpenFailed, ENOENT},
};

INSTANTIATE_TEST_SUITE_P(Cases, RomFileLoad, ::testing::ValuesIn(loadCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Loading never creates a file: not for a missing name, not through a link
// to a missing file.
TEST(RomFileLoadMissing, CreatesNothing)
{
    TempDir dir;
    ::symlink("target.vb", (dir / "link.vb").c_str());
    EXPECT_EQ(loadBoth(dir / "missing.vb").status, LoadEmpty);
    EXPECT_EQ(loadBoth(dir / "link.vb").status, LoadEmpty);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"link.vb"});
}

// A file that we may not read cannot be opened.
TEST(RomFileLoadUnreadable, GivesOpenFailed)
{
    auto load = TAMARO_EXPORT(LoadVbRom);
    ASSERT_TRUE(load);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x1000));
    ::chmod(path.c_str(), 0);
    const int status = asUnprivileged([&] {
        Bytes buffer(0x1000);
        int32_t length = 0;
        return int(load(path.c_str(), buffer.data(), &length));
    });
    EXPECT_EQ(status, LoadOpenFailed);
}

// Refused for its reserved bytes, the file is still in the buffer, all but
// its first byte.
TEST(RomFileLoadBadReserved, BufferHoldsRestOfFile)
{
    TempDir dir;
    Bytes image = makeImage(0x8000);
    image[image.size() - 524] = 0x01;
    writeFile(dir / "game.vb", image);
    const Loaded loaded = loadBoth(dir / "game.vb");
    ASSERT_EQ(loaded.status, LoadBadReserved);
    EXPECT_EQ(loaded.buffer[0], 0);
    EXPECT_TRUE(std::equal(image.begin() + 1, image.end(), loaded.buffer.begin() + 1));
}

// The buffer has no stated size: an image one byte over capacity must not
// write anything past byte 0, into the buffer or beyond where it would end.
TEST(RomFileLoadGuard, OverlongFileWritesNothing)
{
    auto load = TAMARO_EXPORT(LoadVbRom);
    ASSERT_TRUE(load);
    TempDir dir;
    writeFile(dir / "big.vb", Bytes(capacity + 1, 0x5A));

    constexpr std::uint8_t canary = 0xC3;
    Bytes buffer(capacity + 0x10000, canary);
    int32_t length = 12345;
    EXPECT_EQ(load((dir / "big.vb").c_str(), buffer.data(), &length), LoadReadFailed);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[0], 0);
    const auto written = std::find_if(buffer.begin() + 1, buffer.end(), [](std::uint8_t b) { return b != canary; });
    EXPECT_EQ(written, buffer.end()) << "byte " << (written - buffer.begin()) << " was written";
}

// Null pointers give LoadOpenFailed; whatever is not null still gets the
// failure marker, and nothing is written through a null pointer.
TEST(RomFileLoadArguments, NullPointers)
{
    auto load = TAMARO_EXPORT(LoadVbRom);
    auto load2 = TAMARO_EXPORT(LoadVbRom2);
    ASSERT_TRUE(load && load2);
    TempDir dir;
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x1000));

    std::uint8_t buffer[4] = {9, 9, 9, 9};
    int32_t length = 77;
    EXPECT_EQ(load(nullptr, buffer, &length), LoadOpenFailed);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(length, 1);

    length = 77;
    EXPECT_EQ(load(path.c_str(), nullptr, &length), LoadOpenFailed);
    EXPECT_EQ(length, 1);

    buffer[0] = 9;
    EXPECT_EQ(load(path.c_str(), buffer, nullptr), LoadOpenFailed);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 9);

    TamaroLoadStatus status = -1;
    EXPECT_EQ(load2(nullptr, &status), nullptr);
    EXPECT_EQ(status, LoadOpenFailed);
    EXPECT_EQ(load2(path.c_str(), nullptr), nullptr);
}

// A file longer than a signed 32-bit length can say is refused by both
// loaders, without reading it (the file is sparse: nothing is on disk).
TEST(RomFileLoadHuge, BeyondSignedLengthIsRefused)
{
    TempDir dir;
    const std::string path = dir / "huge.vb";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 31), 0);
    ::close(fd);

    const Loaded loaded = loadBoth(path);
    EXPECT_EQ(loaded.status, LoadReadFailed);
    EXPECT_EQ(loaded.buffer[0], 0);
    EXPECT_EQ(loaded.status2, LoadReadFailed);
    EXPECT_FALSE(loaded.string);
}

#if defined(__SANITIZE_ADDRESS__)
#  define TAMARO_TEST_SANITIZED 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define TAMARO_TEST_SANITIZED 1
#  endif
#endif

// LoadVbRom2 reports memory it cannot have as LoadReadFailed, and survives.
TEST(RomFileLoadMemory, AllocationFailureGivesReadFailed)
{
#ifdef TAMARO_TEST_SANITIZED
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    auto load2 = TAMARO_EXPORT(LoadVbRom2);
    ASSERT_TRUE(load2);
    TempDir dir;
    const std::string path = dir / "large.vb";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(1) << 30), 0); // sparse, zero reserved bytes
    ::close(fd);

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    // Leave room for what the process has now and a little more, not a gigabyte.
    std::size_t mapped = 0;
    {
        std::ifstream statm("/proc/self/statm");
        statm >> mapped;
    }
    rlimit tight = old;
    tight.rlim_cur = mapped * std::size_t(::sysconf(_SC_PAGESIZE)) + (std::size_t(256) << 20);
    if (old.rlim_max != RLIM_INFINITY && tight.rlim_cur > old.rlim_max)
        GTEST_SKIP() << "the address-space limit is already tighter";
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    TamaroLoadStatus status = -1;
    TamaroByteString image = load2(path.c_str(), &status);
    ::setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(status, LoadReadFailed);
    if (image)
        TAMARO_EXPORT(FreeVbRomString)(image);
#endif
}

} // namespace
} // namespace romfile_test
