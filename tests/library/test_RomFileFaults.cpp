// Failures the disk rarely shows on demand: a read error, a file that ends
// early, a flush, close or rename that fails, a full disk, a file system
// without unnamed files, a process killed half way, and memory that cannot be
// had. The test program exports its own open, write, fallocate, fstatvfs,
// fsync, close, rename and pread (see CMakeLists.txt), which the library binds
// in place of the C library's, and replaces operator new; each passes through
// to the real one until a test arms it to fail.
#include "test_RomFileSupport.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/statvfs.h>

#include <cstdarg>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum class Fault {
    None,
    ReadError,
    ReadEndsEarly,
    Fsync,
    Close,
    Rename,      // fails as across file systems
    RenameBusy,  // fails as over a mount point
    OutOfMemory,
    KillAtFsync, // the process is killed as it flushes
    DiskFull,    // until disarmed: no room to reserve or write
    NoReserve,   // until disarmed: the file system reserves nothing and has no free space
};

Fault armedFault = Fault::None;
// Until cleared, the file system makes no unnamed files (O_TMPFILE).
bool unnamedRefused = false;
// How often a fault that stays armed was met.
int persistentHits = 0;

// True once for the armed fault, which is then disarmed.
bool take(Fault fault)
{
    if (armedFault != fault)
        return false;
    armedFault = Fault::None;
    return true;
}

template<typename Function>
Function *real(const char *name)
{
    return reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
}

// True, and counted, while the persistent fault is armed.
bool hit(Fault fault)
{
    if (armedFault != fault)
        return false;
    ++persistentHits;
    return true;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    static auto *next = real<int(const char *, int, ...)>("open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, mode_t);
        va_end(arguments);
    }
    if (unnamedRefused && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(path, flags, mode);
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    static auto *next = real<ssize_t(int, const void *, size_t)>("write");
    if (hit(Fault::DiskFull)) {
        errno = ENOSPC;
        return -1;
    }
    return next(fd, buffer, count);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static auto *next = real<int(int, int, off_t, off_t)>("fallocate");
    if (hit(Fault::DiskFull)) {
        errno = ENOSPC;
        return -1;
    }
    if (hit(Fault::NoReserve)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return next(fd, mode, offset, length);
}

int fstatvfs(int fd, struct statvfs *space)
{
    static auto *next = real<int(int, struct statvfs *)>("fstatvfs");
    const int result = next(fd, space);
    if (result == 0 && hit(Fault::NoReserve)) {
        space->f_bfree = 0;
        space->f_bavail = 0;
    }
    return result;
}

int fsync(int fd)
{
    static auto *next = real<int(int)>("fsync");
    if (take(Fault::KillAtFsync))
        ::raise(SIGKILL);
    if (take(Fault::Fsync)) {
        errno = EIO;
        return -1;
    }
    return next(fd);
}

int close(int fd)
{
    static auto *next = real<int(int)>("close");
    const int result = next(fd); // the descriptor is released either way, as on Linux
    if (take(Fault::Close)) {
        errno = EIO;
        return -1;
    }
    return result;
}

int rename(const char *from, const char *to)
{
    static auto *next = real<int(const char *, const char *)>("rename");
    if (take(Fault::Rename)) {
        errno = EXDEV;
        return -1;
    }
    if (take(Fault::RenameBusy)) {
        errno = EBUSY;
        return -1;
    }
    return next(from, to);
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    static auto *next = real<ssize_t(int, void *, size_t, off_t)>("pread");
    if (take(Fault::ReadError)) {
        errno = EIO;
        return -1;
    }
    if (armedFault == Fault::ReadEndsEarly) {
        // Half of what is asked for, then the end of the file, as if the file
        // were cut short while it is read.
        if (offset == 0 && count > 1)
            return next(fd, buffer, count / 2, offset);
        armedFault = Fault::None;
        return 0;
    }
    return next(fd, buffer, count, offset);
}

} // extern "C"

// Every allocation of the process, the library's included, comes through here.
void *operator new(std::size_t size)
{
    if (take(Fault::OutOfMemory))
        throw std::bad_alloc();
    if (void *block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

// The blocks come from malloc above, which the compiler cannot see from here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}
#pragma GCC diagnostic pop

namespace romfile_test {
namespace {

struct Armed
{
    explicit Armed(Fault fault) { armedFault = fault; }
    ~Armed() { armedFault = Fault::None; }
};

// The save falls back to a named temporary file for the life of the object.
struct UnnamedRefused
{
    explicit UnnamedRefused(bool refused) { unnamedRefused = refused; }
    ~UnnamedRefused() { unnamedRefused = false; }
};

struct ReadFaultCase
{
    const char *name;
    Fault fault;
};

void PrintTo(const ReadFaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class RomFileReadFault : public ::testing::TestWithParam<ReadFaultCase>
{
};

// Both loaders report LoadReadFailed, leave the failure marker, and release what
// they allocated (the sanitizer build would show a leaked string).
TEST_P(RomFileReadFault, GivesReadFailed)
{
    auto load = TAMARO_EXPORT(LoadVbRom);
    auto load2 = TAMARO_EXPORT(LoadVbRom2);
    ASSERT_TRUE(load && load2);
    TempDir dir;
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x10000));

    Bytes buffer(capacity, 0xEE);
    int32_t length = -7;
    {
        Armed armed(GetParam().fault);
        EXPECT_EQ(load(path.c_str(), buffer.data(), &length), LoadReadFailed);
        // The system's reason for a read error; none for a file cut short.
        EXPECT_EQ(errno, GetParam().fault == Fault::ReadError ? EIO : 0) << std::strerror(errno);
    }
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[0], 0);

    TamaroLoadStatus status = -1;
    TamaroByteString image;
    {
        Armed armed(GetParam().fault);
        image = load2(path.c_str(), &status);
    }
    EXPECT_EQ(status, LoadReadFailed);
    EXPECT_EQ(image, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Faults, RomFileReadFault,
                         ::testing::Values(ReadFaultCase {"InputOutputError", Fault::ReadError},
                                           ReadFaultCase {"FileEndsEarly", Fault::ReadEndsEarly}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SaveFaultCase
{
    const char *name;
    Fault fault;
    bool oldFile;        // whether a file was there before the save
    bool named = false;  // whether the temporary file has a name from the start
};

void PrintTo(const SaveFaultCase &c, std::ostream *out)
{
    *out << c.name;
}

class RomFileSaveFault : public ::testing::TestWithParam<SaveFaultCase>
{
};

// A failure at any step after the temporary file exists gives SaveWriteFailed,
// leaves the old file exactly as it was (or no file at all) and removes the
// temporary file.
TEST_P(RomFileSaveFault, LeavesOldFileAndNoTemporary)
{
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(save);
    TempDir dir;
    const std::string path = dir / "game.vb";
    const Bytes old = makeImage(0x20000, 3);
    if (GetParam().oldFile) {
        writeFile(path, old);
        ::chmod(path.c_str(), 0640);
    }
    const Bytes image = makeImage(0x40000, 4);

    {
        UnnamedRefused refused(GetParam().named);
        Armed armed(GetParam().fault);
        EXPECT_EQ(save(path.c_str(), image.data(), int32_t(image.size())), SaveWriteFailed);
        // The failed step's reason, not one of the clean-up after it.
        EXPECT_EQ(errno, GetParam().fault == Fault::Rename ? EXDEV : EIO) << std::strerror(errno);
        EXPECT_EQ(armedFault, Fault::None) << "the step never ran";
    }
    if (GetParam().oldFile) {
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(modeOf(path), 0640u);
        EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
    } else {
        EXPECT_EQ(dir.entries(), std::set<std::string> {});
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RomFileSaveFault,
                         ::testing::Values(SaveFaultCase {"FlushOverOldFile", Fault::Fsync, true},
                                           SaveFaultCase {"CloseOverOldFile", Fault::Close, true},
                                           SaveFaultCase {"RenameOverOldFile", Fault::Rename, true},
                                           SaveFaultCase {"FlushNewFile", Fault::Fsync, false},
                                           SaveFaultCase {"CloseNewFile", Fault::Close, false},
                                           SaveFaultCase {"RenameNewFile", Fault::Rename, false},
                                           SaveFaultCase {"NamedFlushOverOldFile", Fault::Fsync, true, true},
                                           SaveFaultCase {"NamedCloseNewFile", Fault::Close, false, true},
                                           SaveFaultCase {"NamedRenameOverOldFile", Fault::Rename, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// A process killed as it flushes the new bytes leaves the old file as it was,
// and no temporary file: the new file has no name yet.
TEST(RomFileSaveKilled, LeavesNoTemporaryFile)
{
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(save);
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "over an old file" : "a new file");
        TempDir dir;
        const std::string path = dir / "game.vb";
        const Bytes old = makeImage(0x20000, 3);
        if (oldFile)
            writeFile(path, old);
        const Bytes image = makeImage(0x40000, 4);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            armedFault = Fault::KillAtFsync;
            save(path.c_str(), image.data(), int32_t(image.size()));
            ::_exit(0); // the flush never came
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save ended without a flush";
        if (oldFile) {
            EXPECT_EQ(readFile(path), old);
            EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
        } else {
            EXPECT_EQ(dir.entries(), std::set<std::string> {});
        }
    }
}

// A file that cannot be renamed over (a mount point of its own) but that we
// may write is written in place: the same file gets the new bytes.
TEST(RomFileSaveFaultInPlace, RenameRefusedWritesInPlace)
{
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(save);
    TempDir dir;
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x3000, 1));
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const Bytes image = makeImage(0x2000, 2);
    {
        Armed armed(Fault::RenameBusy);
        EXPECT_EQ(save(path.c_str(), image.data(), int32_t(image.size())), SaveOk);
        EXPECT_EQ(armedFault, Fault::None) << "the rename never ran";
    }
    EXPECT_EQ(readFile(path), image);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
}

struct NoRoomCase
{
    const char *name;
    Fault fault;
    rlim_t fileSizeLimit; // 0: none
};

void PrintTo(const NoRoomCase &c, std::ostream *out)
{
    *out << c.name;
}

class RomFileSaveNoRoomInPlace : public ::testing::TestWithParam<NoRoomCase>
{
};

// Rewritten in place (the folder takes no new file), a save without room for
// its bytes fails before it writes one: the old file stays byte for byte.
TEST_P(RomFileSaveNoRoomInPlace, LeavesOldFile)
{
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(save);
    TempDir dir;
    ::mkdir((dir / "locked").c_str(), 0777);
    const std::string path = dir / "locked/game.vb";
    const Bytes old = makeImage(0x3000, 5);
    writeFile(path, old);
    ::chmod(path.c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    const Bytes image = makeImage(0x5000, 6);

    const int status = asUnprivileged([&] {
        std::optional<FileSizeLimit> limit;
        if (GetParam().fileSizeLimit)
            limit.emplace(GetParam().fileSizeLimit);
        persistentHits = 0;
        Armed armed(GetParam().fault);
        const int result = save(path.c_str(), image.data(), int32_t(image.size()));
        return GetParam().fault != Fault::None && persistentHits == 0 ? 200 : result;
    });
    EXPECT_NE(status, 200) << "the fault was never met";
    EXPECT_EQ(status, SaveWriteFailed);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(dir.entries("locked"), std::set<std::string> {"game.vb"});
}

INSTANTIATE_TEST_SUITE_P(Faults, RomFileSaveNoRoomInPlace,
                         ::testing::Values(NoRoomCase {"DiskFull", Fault::DiskFull, 0},
                                           NoRoomCase {"NothingReservedNoFreeSpace", Fault::NoReserve, 0},
                                           NoRoomCase {"FileSizeLimit", Fault::None, 0x4000}),
                         [](const auto &info) { return std::string(info.param.name); });

// Rewritten in place (the folder takes no new file), a failed flush is still
// reported rather than passed off as a save.
TEST(RomFileSaveFaultInPlace, FlushFailureIsReported)
{
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(save);
    TempDir dir;
    ::mkdir((dir / "locked").c_str(), 0777);
    const std::string path = dir / "locked/game.vb";
    writeFile(path, makeImage(0x1000, 5));
    ::chmod(path.c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    ::chmod(dir.path().c_str(), 0755);
    const Bytes image = makeImage(0x1000, 6);

    const int status = asUnprivileged([&] {
        Armed armed(Fault::Fsync);
        return int(save(path.c_str(), image.data(), int32_t(image.size())));
    });
    EXPECT_EQ(status, SaveWriteFailed);
}

// Memory that cannot be had inside an export ends in its failure status; no
// exception reaches the caller (who may be C, or another compiler's C++).
TEST(RomFileOutOfMemory, NoExceptionCrossesTheExports)
{
    auto load = TAMARO_EXPORT(LoadVbRom);
    auto load2 = TAMARO_EXPORT(LoadVbRom2);
    auto save = TAMARO_EXPORT(SaveVbRom);
    ASSERT_TRUE(load && load2 && save);
    TempDir dir;
    // A long name, so that no copy of it fits in a string's own storage; the
    // loaders look for it in vain, the save creates it.
    const std::string path = dir / (std::string(100, 'n') + ".vb");
    const Bytes image = makeImage(0x1000);
    Bytes buffer(capacity, 0xEE);
    int32_t length = -7;
    TamaroLoadStatus status = -1;
    TamaroByteString loaded = nullptr;
    int saved = -1;
    {
        Armed armed(Fault::OutOfMemory);
        EXPECT_NO_THROW(status = load(path.c_str(), buffer.data(), &length));
        EXPECT_EQ(armedFault, Fault::None) << "LoadVbRom asked for no memory";
    }
    EXPECT_EQ(status, LoadOpenFailed);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[0], 0);
    status = -1;
    {
        Armed armed(Fault::OutOfMemory);
        EXPECT_NO_THROW(loaded = load2(path.c_str(), &status));
        EXPECT_EQ(armedFault, Fault::None) << "LoadVbRom2 asked for no memory";
    }
    EXPECT_EQ(loaded, nullptr);
    EXPECT_EQ(status, LoadOpenFailed);
    {
        Armed armed(Fault::OutOfMemory);
        EXPECT_NO_THROW(saved = save(path.c_str(), image.data(), int32_t(image.size())));
        EXPECT_EQ(armedFault, Fault::None) << "SaveVbRom asked for no memory";
    }
    EXPECT_EQ(saved, SaveOpenFailed);
    EXPECT_EQ(dir.entries(), std::set<std::string> {});
}

} // namespace
} // namespace romfile_test
