// Saving image files through the export SaveVbRom, bound by name as the
// program binds it.
#include "test_RomFileSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace romfile_test {
namespace {

class RomFileSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        save = TAMARO_EXPORT(SaveVbRom);
        load = TAMARO_EXPORT(LoadVbRom);
        ASSERT_TRUE(save && load);
        ASSERT_FALSE(dir.path().empty());
        oldUmask = ::umask(022);
    }
    void TearDown() override { ::umask(oldUmask); }

    TamaroSaveStatus saveImage(const std::string &path, const Bytes &image)
    {
        return save(path.c_str(), image.data(), int32_t(image.size()));
    }

    decltype(&::SaveVbRom) save = nullptr;
    decltype(&::LoadVbRom) load = nullptr;
    TempDir dir;
    mode_t oldUmask = 022;
};

// A new file holds exactly the bytes, with the permissions any new file gets,
// and loads back as the same image.
TEST_F(RomFileSave, NewFileRoundTrips)
{
    const std::string path = dir / "game.vb";
    const Bytes image = makeImage(capacity);
    ASSERT_EQ(saveImage(path, image), SaveOk);
    EXPECT_EQ(readFile(path), image);
    EXPECT_EQ(modeOf(path), 0644u);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});

    Bytes buffer(capacity);
    int32_t length = 0;
    ASSERT_EQ(load(path.c_str(), buffer.data(), &length), LoadOk);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), image);
}

// Over an existing file the result is exactly the new bytes, whether the old
// file was longer or shorter, and its permission bits stay as they were.
TEST_F(RomFileSave, ReplacesOldFileKeepingItsMode)
{
    struct Case
    {
        std::size_t oldLength;
        std::size_t newLength;
        mode_t mode;
    };
    const Case cases[] = {
        {0x100000, 0x800, 0640},
        {0x800, 0x100000, 0755},
        {0x1000, 0x1000, 0600},
        {0x1000, 0, 0604},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.oldLength << " -> " << c.newLength << " mode " << c.mode);
        const std::string path = dir / "game.vb";
        writeFile(path, makeImage(c.oldLength, 1));
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        const Bytes image = makeImage(c.newLength, 2);
        EXPECT_EQ(saveImage(path, image), SaveOk);
        EXPECT_EQ(readFile(path), image);
        EXPECT_EQ(modeOf(path), c.mode);
        EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
    }
}

// Names that have to fit into a temporary name beside them: the longest name
// a folder takes, one that starts with a dot, one in UTF-8 with spaces.
TEST_F(RomFileSave, UnusualNames)
{
    const std::string names[] = {
        std::string(NAME_MAX - 3, 'n') + ".vb",
        ".hidden.vb",
        "\xE3\x82\xBF\xE3\x83\x9E \xE3\x83\xAD\xE3\x83\xA0 (1).vb",
    };
    const Bytes image = makeImage(0x2000);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        writeFile(dir / name, makeImage(0x1000, 7)); // once over an old file...
        EXPECT_EQ(saveImage(dir / name, image), SaveOk);
        EXPECT_EQ(readFile(dir / name), image);
        ::unlink((dir / name).c_str());
        EXPECT_EQ(saveImage(dir / name, image), SaveOk); // ...once as a new one
        EXPECT_EQ(readFile(dir / name), image);
        EXPECT_EQ(dir.entries(), std::set<std::string> {name});
        ::unlink((dir / name).c_str());
    }
}

// What cannot be written as a file is refused with SaveOpenFailed, without
// hanging, and left as it was.
TEST_F(RomFileSave, RefusedTargets)
{
    ::mkdir((dir / "folder.vb").c_str(), 0755);
    ::mkfifo((dir / "fifo.vb").c_str(), 0644);
    writeFile(dir / "game.vb", makeImage(0x1000));
    ::symlink("loop2.vb", (dir / "loop1.vb").c_str());
    ::symlink("loop1.vb", (dir / "loop2.vb").c_str());
    const std::set<std::string> before = dir.entries();
    // Each with errno as the save leaves it: the reason a caller can name.
    const struct
    {
        std::string path;
        int error;
    } targets[] = {
        {dir / "missing/game.vb", ENOENT}, {dir / "folder.vb", EISDIR}, {dir / "fifo.vb", EINVAL},
        {dir / "game.vb/", ENOTDIR},       {dir / "game.vb/inner.vb", ENOTDIR}, {dir / "loop1.vb", ELOOP},
        {dir.path() + "/", EISDIR},        {std::string(), ENOENT},
    };
    const Bytes image = makeImage(0x1000, 9);
    HangGuard guard(30);
    for (const auto &target : targets) {
        SCOPED_TRACE(target.path);
        errno = 12345; // a value no call gives, so a reason left from before shows
        EXPECT_EQ(saveImage(target.path, image), SaveOpenFailed);
        EXPECT_EQ(errno, target.error) << std::strerror(errno);
    }
    EXPECT_EQ(dir.entries(), before);
    EXPECT_TRUE(fs::is_empty(dir / "folder.vb"));
    EXPECT_EQ(readFile(dir / "game.vb"), makeImage(0x1000));
}

// Arguments that give nothing to write: nothing is created or changed.
TEST_F(RomFileSave, InvalidArguments)
{
    const std::string path = dir / "game.vb";
    const Bytes old = makeImage(0x1000);
    writeFile(path, old);
    const Bytes image = makeImage(0x1000, 3);

    EXPECT_EQ(save(nullptr, image.data(), int32_t(image.size())), SaveOpenFailed);
    EXPECT_EQ(save(path.c_str(), image.data(), -1), SaveWriteFailed);
    EXPECT_EQ(save(path.c_str(), image.data(), INT32_MIN), SaveWriteFailed);
    EXPECT_EQ(save(path.c_str(), nullptr, 16), SaveWriteFailed);
    EXPECT_EQ(save((dir / "new.vb").c_str(), image.data(), -1), SaveWriteFailed);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});

    // No bytes at all is a valid, empty file.
    EXPECT_EQ(save(path.c_str(), nullptr, 0), SaveOk);
    EXPECT_EQ(readFile(path), Bytes());
}

// A link is written through: the file it names gets the bytes, beside it no
// temporary file stays, and the link stays a link. Relative links count from
// the link's folder; chains are followed; a dangling link creates its target.
TEST_F(RomFileSave, WritesThroughLinks)
{
    ASSERT_EQ(::mkdir((dir / "roms").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "links").c_str(), 0755), 0);
    writeFile(dir / "roms/real.vb", makeImage(0x3000, 1));
    ::chmod((dir / "roms/real.vb").c_str(), 0640);
    ::symlink("../roms/real.vb", (dir / "links/relative.vb").c_str());
    ::symlink((dir / "links/relative.vb").c_str(), (dir / "links/chain.vb").c_str());
    ::symlink("../roms/new.vb", (dir / "links/dangling.vb").c_str());

    const Bytes first = makeImage(0x2000, 2);
    ASSERT_EQ(saveImage(dir / "links/relative.vb", first), SaveOk);
    EXPECT_EQ(readFile(dir / "roms/real.vb"), first);
    EXPECT_EQ(modeOf(dir / "roms/real.vb"), 0640u);

    const Bytes second = makeImage(0x2000, 3);
    ASSERT_EQ(saveImage(dir / "links/chain.vb", second), SaveOk);
    EXPECT_EQ(readFile(dir / "roms/real.vb"), second);

    const Bytes third = makeImage(0x2000, 4);
    ASSERT_EQ(saveImage(dir / "links/dangling.vb", third), SaveOk);
    EXPECT_EQ(readFile(dir / "roms/new.vb"), third);

    for (const char *link : {"links/relative.vb", "links/chain.vb", "links/dangling.vb"})
        EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
    EXPECT_EQ(dir.entries("roms"), (std::set<std::string> {"new.vb", "real.vb"}));
    EXPECT_EQ(dir.entries("links"), (std::set<std::string> {"chain.vb", "dangling.vb", "relative.vb"}));
}

// A file that we may not write is refused and left alone, even though its
// folder would take a new file.
TEST_F(RomFileSave, ReadOnlyFileIsLeftAlone)
{
    ::chmod(dir.path().c_str(), 0777);
    const std::string path = dir / "game.vb";
    const Bytes old = makeImage(0x1000);
    writeFile(path, old);
    ::chmod(path.c_str(), 0444);
    const Bytes image = makeImage(0x1000, 5);

    EXPECT_EQ(asUnprivileged([&] { return int(saveImage(path, image)); }), SaveOpenFailed);
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(modeOf(path), 0444u);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
}

// A folder that takes no new file: a writable file in it is written in place
// (the same file, not a replacement), cut to a shorter image and grown to a
// longer one; a new file cannot be created there.
TEST_F(RomFileSave, FolderWithoutWriteAccess)
{
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_EQ(::mkdir((dir / "locked").c_str(), 0755), 0);
    const std::string path = dir / "locked/game.vb";
    writeFile(path, makeImage(0x3000));
    ::chmod(path.c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    const Bytes image = makeImage(0x2000, 6);

    EXPECT_EQ(asUnprivileged([&] { return int(saveImage(path, image)); }), SaveOk);
    EXPECT_EQ(readFile(path), image);
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(dir.entries("locked"), std::set<std::string> {"game.vb"});

    const Bytes longer = makeImage(0x5000, 7);
    EXPECT_EQ(asUnprivileged([&] { return int(saveImage(path, longer)); }), SaveOk);
    EXPECT_EQ(readFile(path), longer);

    EXPECT_EQ(asUnprivileged([&] { return int(saveImage(dir / "locked/new.vb", image)); }), SaveOpenFailed);
    EXPECT_EQ(dir.entries("locked"), std::set<std::string> {"game.vb"});
}

// A write that fails half way (here at a file-size limit) leaves the old file
// byte for byte, or no file where there was none, and no temporary file.
TEST_F(RomFileSave, FailureHalfWayLeavesOldFile)
{
    const std::string path = dir / "game.vb";
    const Bytes old = makeImage(0x80000, 1);
    writeFile(path, old);
    ::chmod(path.c_str(), 0640);
    const Bytes image = makeImage(capacity, 2);
    {
        FileSizeLimit limit(0x100000);
        ASSERT_TRUE(limit.isSet());
        EXPECT_EQ(saveImage(path, image), SaveWriteFailed);
        EXPECT_EQ(saveImage(dir / "new.vb", image), SaveWriteFailed);
    }
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(dir.entries(), std::set<std::string> {"game.vb"});
}

// Another user's file in a sticky folder cannot be renamed over, but when it
// is writable for us, the save writes it in place.
TEST_F(RomFileSave, StickyFolderOtherUsersWritableFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user: only root may make one";
    ASSERT_EQ(::mkdir((dir / "shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = dir / "shared/game.vb"; // root's file, writable for all
    writeFile(path, makeImage(0x3000));
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const Bytes image = makeImage(0x2000, 8);

    EXPECT_EQ(asUnprivileged([&] { return int(saveImage(path, image)); }), SaveOk);
    EXPECT_EQ(readFile(path), image);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 0u);
    EXPECT_EQ(dir.entries("shared"), std::set<std::string> {"game.vb"});
}

// The old file's extended attributes and access control list go over to the
// new file.
TEST_F(RomFileSave, ExtendedAttributesAndAclAreKept)
{
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x1000));
    const std::string note = "checked";
    if (::setxattr(path.c_str(), "user.tamaro.note", note.data(), note.size(), 0) != 0)
        GTEST_SKIP() << "the file system takes no user attributes";
    // An access ACL as Linux stores it: version 2, then tag, permissions and
    // id for the owner, the user nobody, the group, the mask and the others.
    const struct
    {
        std::uint32_t version = 2;
        struct
        {
            std::uint16_t tag, permissions;
            std::uint32_t id;
        } entries[5] = {{0x01, 6, ~0u}, {0x02, 4, 65534}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    } acl;
    const bool withAcl = ::setxattr(path.c_str(), "system.posix_acl_access", &acl, sizeof acl, 0) == 0;
    const mode_t mode = modeOf(path);

    ASSERT_EQ(saveImage(path, makeImage(0x1000, 2)), SaveOk);
    EXPECT_EQ(readFile(path), makeImage(0x1000, 2));
    std::string value(64, '\0');
    const ssize_t size = ::getxattr(path.c_str(), "user.tamaro.note", value.data(), value.size());
    EXPECT_EQ(value.substr(0, size > 0 ? std::size_t(size) : 0), note);
    EXPECT_EQ(modeOf(path), mode);
    if (!withAcl)
        GTEST_SKIP() << "the file system takes no access control lists";
    std::string stored(sizeof acl + 16, '\0');
    const ssize_t aclSize = ::getxattr(path.c_str(), "system.posix_acl_access", stored.data(), stored.size());
    ASSERT_EQ(aclSize, ssize_t(sizeof acl));
    EXPECT_EQ(std::memcmp(stored.data(), &acl, sizeof acl), 0);
}

// Saved by root over another user's file, the file still belongs to that user.
TEST_F(RomFileSave, OwnerIsKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const std::string path = dir / "game.vb";
    writeFile(path, makeImage(0x1000));
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(saveImage(path, makeImage(0x1000, 2)), SaveOk);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

} // namespace
} // namespace romfile_test
