/*
 * Exercises the file-backed registry store through cRegistry and directly through
 * FileRegistryStore. A damaged file is left byte for byte as it was and reads as empty. A write
 * that would push the file past its size limit is refused before the file changes. Symbolic links
 * are written through rather than replaced. Separate stores and forked processes on one file each
 * keep the others' changes. Every test builds on the RegistryTest fixture and its m_path, m_dir,
 * m_store and helpers. The last test drives the store's handle calls directly to check rights,
 * buffer sizes, key deletion and bad paths.
 */
#include "GetFontDir.h"
#include "RegistryTestSupport.h"
#include "RegistryTextFormat.h"

#include <QDirIterator>
#include <QStringList>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first line a readable store file must have. Tests put it in front of their text to get a
// file the parser accepts; without it, or with another first line, the file counts as damaged.
const QByteArray signature = QByteArray(RegistryTextFormat::Signature) + '\n';

// One malformed store file: content is written to m_path as it stands, and name becomes the gtest
// case name through the lambda at the end of the instantiation.
struct DamagedCase
{
    const char *name;
    QByteArray content;
};

class DamagedFile : public RegistryTest, public ::testing::WithParamInterface<DamagedCase>
{
};

TEST_P(DamagedFile, IsLeftAsItIsAndReadsAsEmpty)
{
    // Each file holds a readable key before its fault; none of it counts.
    writeFile(GetParam().content);
    // The bytes and modification time are taken first so that the end of the test can show that
    // nothing, not even a failed write, touched the file.
    const QByteArray before = fileBytes();
    const QDateTime modified = QFileInfo(m_path).lastModified();

    // "kept" is readable in every case's content, yet Value() gives the Default, so a fault
    // anywhere discards the whole file.
    cRegistry reg = registry(HKEY_USERS, "Tamaro", "kept");
    reg.setDefault(qs("default"));
    EXPECT_EQ(reg.Value(), RegistryData(qs("default")));
    EXPECT_FALSE(reg.KeyExists());
    QStringList names;
    int32_t count = -1;
    // HKEY_USERS still lists .DEFAULT because the store supplies that key itself, and GetFontDir
    // keeps answering from the FontFolder the store was built with.
    registry(HKEY_USERS, "").EnumerateSections(names, count);
    EXPECT_EQ(names, QStringList{qs(".DEFAULT")}) << "only the font folder the store answers itself";
    EXPECT_EQ(GetFontDir(m_store), FontFolder + QLatin1Char('/'));

    reg.setValueType(REG_SZ);
    // A write to a damaged file raises rather than rebuilding it; the description names the class
    // key as a number, then the section, the value key and the new value.
    const auto write = raisedBy([&] { reg.setValue(qs("new")); });
    ASSERT_TRUE(write);
    EXPECT_EQ(write->number(), 26001);
    EXPECT_EQ(write->description(), qs("Failed to set registry value Key: '-2147483645',Section: 'Tamaro',Key: "
                                       "'kept' to value: 'new'"));
    // Creating a key, deleting a key and deleting a value are refused in the same way, and so is a
    // write under the Shell Folders key the store answers itself.
    EXPECT_TRUE(raisedBy([&] { registry(HKEY_USERS, "Other").CreateKey(); }));
    EXPECT_TRUE(raisedBy([&] { registry(HKEY_USERS, "Tamaro").DeleteKey(); }));
    EXPECT_TRUE(raisedBy([&] { registry(HKEY_USERS, "Tamaro", "kept").DeleteValue(); }));
    cRegistry fonts =
        registry(HKEY_USERS, ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "x");
    fonts.setValueType(REG_SZ);
    EXPECT_TRUE(raisedBy([&] { fonts.setValue(qs("y")); }));

    EXPECT_TRUE(m_store->isDamaged());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(QFileInfo(m_path).lastModified(), modified);
    EXPECT_EQ(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files),
              (QStringList{qs("registry"), qs("registry.lock")}))
        << "no temporary file was left behind";

    // Once the user mends the file, it counts again.
    writeFile(signature + "[HKEY_USERS\\Tamaro]\n\"kept\"=sz:\"mended\"\n");
    EXPECT_FALSE(m_store->isDamaged());
    EXPECT_EQ(reg.Value(), RegistryData(qs("mended")));
}

// A well-formed key and value that come before every fault, so each case shows the earlier,
// readable part is thrown away too.
const QByteArray readable = "[HKEY_USERS\\Tamaro]\n\"kept\"=sz:\"old\"\n";

// Each case breaks one rule. They cover a wrong or missing first line, an escape the format lacks
// and an unclosed quote. A key or value repeated with other case counts as a repeat, since names
// compare without case. Others bring an unknown root or type, a non-hex digit, a dword of more
// than eight digits, text after a value, an empty key segment, an escaped backslash in a key name,
// a line that is neither header nor value, and raw binary bytes with NULs.
INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedFile,
    ::testing::Values(DamagedCase{"OtherSignature", "REGEDIT4\n" + readable},
                      DamagedCase{"NoSignature", readable},
                      DamagedCase{"UnknownEscape", signature + readable + "\"v\"=sz:\"C:\\Games\"\n"},
                      DamagedCase{"UnclosedString", signature + readable + "\"v\"=sz:\"open\n"},
                      DamagedCase{"KeyTwice", signature + readable + "[HKEY_USERS\\TAMARO]\n"},
                      DamagedCase{"ValueTwice", signature + readable + "\"KEPT\"=dword:1\n"},
                      DamagedCase{"UnknownRoot", signature + readable + "[HKEY_NOWHERE\\x]\n"},
                      DamagedCase{"UnknownType", signature + readable + "\"v\"=qword:1\n"},
                      DamagedCase{"BadHex", signature + readable + "\"v\"=hex:0g\n"},
                      DamagedCase{"DwordTooLong", signature + readable + "\"v\"=dword:123456789\n"},
                      DamagedCase{"TrailingText", signature + readable + "\"v\"=dword:1 2\n"},
                      DamagedCase{"EmptyKeyName", signature + readable + "[HKEY_USERS\\a\\\\b]\n"},
                      DamagedCase{"BackslashInKeyName", signature + readable + "[HKEY_USERS\\a%5cb]\n"},
                      DamagedCase{"StrayLine", signature + readable + "kept=old\n"},
                      DamagedCase{"Binary", signature + readable + QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) { return std::string(info.param.name); });

TEST_F(RegistryTest, WriteBeyondTheSizeTheReaderTakesIsRefused)
{
    writeFile(signature + readable);
    const QByteArray before = fileBytes();
    cRegistry reg = registry(HKEY_USERS, "Tamaro", "blob");
    reg.setValueType(REG_BINARY);
    // Written as "hex:" with three characters a byte: a little over 64 MiB of text.
    const QByteArray blob(FileRegistryStore::MaxFileSize / 3 + 1, 'x');
    // The value's text would be larger than MaxFileSize, so the write raises a different number
    // from the damaged-file error, and the description is checked only up to the value.
    const auto error = raisedBy([&] { reg.setValue(RegistryData(blob)); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), -2147194455);
    EXPECT_TRUE(error->description().startsWith(qs("Failed to set registry value Key: '-2147483645',Section: "
                                                   "'Tamaro',Key: 'blob' to value: '")));

    // The refusal happens before the file is written: its bytes, its damaged state and its other
    // values are as before, and "blob" was never stored.
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(m_store->isDamaged());
    EXPECT_EQ(registry(HKEY_USERS, "Tamaro", "kept").Value(), RegistryData(qs("old")));
    EXPECT_FALSE(stored(HKEY_USERS, "Tamaro", "blob"));
}

TEST_F(RegistryTest, StoreFileGrowsToExactlyTheSizeTheReaderTakes)
{
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "v", REG_SZ, sz(""));
    // base is the file's size with "v" holding an empty string. Each 'a' adds one byte of file
    // text, and the trailing NUL adds none, so 100 characters give exactly base + 100.
    const qint64 base = fileBytes().size();
    // Each byte of this text is one byte of the file.
    const auto text = [](qint64 length) { return QByteArray(length, 'a') + '\0'; };
    const qint64 limit = base + 100;
    // A store with its limit set to that size replaces m_store for the rest of the test.
    m_store = std::make_shared<FileRegistryStore>(m_path, FontFolder, limit);

    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "v", REG_SZ, text(100));
    EXPECT_EQ(fileBytes().size(), limit);
    const QByteArray atLimit = fileBytes();
    // A second store with the same limit reads the file of exactly that size as whole; reading
    // only fails above the limit.
    FileRegistryStore reader(m_path, QString(), limit);
    EXPECT_FALSE(reader.isDamaged()) << "a file of exactly the limit is read";

    // One byte more, by any change, is refused before the file is touched.
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "v");
    reg.setValueType(REG_SZ);
    // 101 characters make the file base + 101, one byte over the limit, so the write raises.
    const auto grown = raisedBy([&] { reg.setValue(QString(101, QLatin1Char('a'))); });
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->number(), -2147194455);
    // A new empty value "w" and a new subkey each add a line, so both are refused too, and the
    // file keeps the bytes it had at the limit.
    reg.setValueKey(qs("w"));
    EXPECT_TRUE(raisedBy([&] { reg.setValue(QString()); }));
    EXPECT_TRUE(raisedBy([&] { registry(HKEY_CURRENT_USER, "Software\\Tamaro\\Sub").CreateKey(); }));
    EXPECT_EQ(fileBytes(), atLimit);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Tamaro", "v"), (StoredValue{REG_SZ, text(100)}));
    EXPECT_FALSE(registry(HKEY_CURRENT_USER, "Software\\Tamaro\\Sub").KeyExists());

    // A change that shrinks the file still goes through.
    reg.setValueKey(qs("v"));
    // "short" takes 5 bytes where 100 were, so the file shrinks to base + 5 and the write goes
    // through.
    reg.setValue(qs("short"));
    EXPECT_EQ(fileBytes().size(), base + 5);
}

TEST_F(RegistryTest, StoreThatIsNoFileIsLeftAlone)
{
    // A folder at the store path: reads fall back to the Default, the write raises, and the folder
    // stays as it was.
    QDir().mkpath(m_path); // a folder where the file should be
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software", "v");
    reg.setDefault(int32_t(5));
    EXPECT_EQ(reg.Value(), RegistryData(int32_t(5)));
    reg.setValueType(REG_DWORD);
    EXPECT_TRUE(raisedBy([&] { reg.setValue(int32_t(1)); }));
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

// The store file as a symbolic link to a file elsewhere, through one link or two.
struct LinkCase
{
    const char *name;
    bool relative;     // the links name their targets relative to their own folder
    bool chain;        // the store path links to a second link, which names the file
    bool targetExists; // false: the link dangles, and the write creates the file it names
};

class LinkedStore : public RegistryTest, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(LinkedStore, WriteGoesToTheFileTheLinkNames)
{
    namespace fs = std::filesystem;
    // encodeName turns the Qt paths into the bytes the file system uses, so std::filesystem and
    // QFile name the same entries.
    const LinkCase &link = GetParam();
    const fs::path folder = QFile::encodeName(QFileInfo(m_path).absolutePath()).toStdString();
    const fs::path elsewhere = QFile::encodeName(m_dir.filePath(qs("Elsewhere"))).toStdString();
    const fs::path target = elsewhere / "real registry";
    const fs::path middle = folder / "middle";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    if (link.targetExists) {
        QFile file(QString::fromStdString(target.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(signature + "[HKEY_CURRENT_USER\\Software\\Tamaro]\n\"kept\"=sz:\"old\"\n");
    }
    // The relative link text is resolved from the link's own folder, the store folder under m_dir,
    // which sits beside Elsewhere.
    const fs::path toTarget = link.relative ? fs::path("../Elsewhere/real registry") : target;
    const fs::path storeLink = link.chain ? fs::path("middle") : toTarget;
    if (link.chain)
        fs::create_symlink(toTarget, middle);
    fs::create_symlink(storeLink, m_path.toStdString());

    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "v");
    reg.setValueType(REG_SZ);
    // Two writes: with a dangling link the first creates the target, and the second shows that
    // later writes still go through the link.
    reg.setValue(qs("first"));
    reg.setValue(qs("new"));

    // The links stay links, with their text unchanged, and the target becomes a regular file, so
    // the store wrote through the links rather than replacing them.
    EXPECT_TRUE(fs::is_symlink(m_path.toStdString()));
    EXPECT_EQ(fs::read_symlink(m_path.toStdString()).string(), storeLink.string());
    if (link.chain) {
        EXPECT_TRUE(fs::is_symlink(middle));
        EXPECT_EQ(fs::read_symlink(middle).string(), toTarget.string());
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));

    // The file itself and the link both read the change; what was there stays.
    for (const QString &path : {QString::fromStdString(target.string()), m_path}) {
        SCOPED_TRACE(path.toStdString());
        // A fresh store with an empty font folder reads the path from disk. Reading through the
        // target and through the link gives the same values, and "kept" exists only when the
        // target held it beforehand.
        cRegistry fresh(std::make_shared<FileRegistryStore>(path, QString()));
        fresh.setClassKey(HKEY_CURRENT_USER);
        fresh.setSectionKey(qs("Software\\Tamaro"));
        fresh.setValueKey(qs("v"));
        EXPECT_EQ(fresh.Value(), RegistryData(qs("new")));
        fresh.setValueKey(qs("kept"));
        EXPECT_EQ(fresh.Value(), link.targetExists ? RegistryData(qs("old")) : RegistryData());
    }

    // No temporary file is left; the lock stays beside the store path.
    EXPECT_EQ(QDir(QString::fromStdString(elsewhere.string())).entryList(QDir::Files | QDir::Hidden),
              QStringList{qs("real registry")});
    QStringList besideStore{qs("registry"), qs("registry.lock")};
    if (link.chain)
        besideStore.prepend(qs("middle"));
    // System also lists dangling links. The lock file is made beside the store path, not beside
    // the file the link reaches.
    EXPECT_EQ(QDir(QFileInfo(m_path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              besideStore);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedStore,
                         ::testing::Values(LinkCase{"Absolute", false, false, true},
                                           LinkCase{"Relative", true, false, true},
                                           LinkCase{"ChainOfTwo", true, true, true},
                                           LinkCase{"DanglingAbsolute", false, false, false},
                                           LinkCase{"DanglingChain", true, true, false}),
                         [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

TEST_F(RegistryTest, LinkToNoPossibleFileIsLeftAlone)
{
    namespace fs = std::filesystem;
    const fs::path folder = QFile::encodeName(QFileInfo(m_path).absolutePath()).toStdString();
    fs::create_directories(folder);
    const fs::path gone = QFile::encodeName(m_dir.filePath(qs("Gone/registry"))).toStdString();
    // The first link names a file in a folder that does not exist; the second, "registry",
    // resolves to the link itself.
    for (const fs::path &linked : {gone, fs::path("registry")}) { // a missing folder, a link to itself
        SCOPED_TRACE(linked.string());
        // Each round replaces the link left by the previous one.
        fs::remove(m_path.toStdString());
        fs::create_symlink(linked, m_path.toStdString());
        cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "v");
        reg.setValueType(REG_SZ);
        // The write raises. The link text is kept, the missing folder is not created, and only the
        // link and the lock are left beside it.
        EXPECT_TRUE(raisedBy([&] { reg.setValue(qs("new")); }));
        EXPECT_EQ(fs::read_symlink(m_path.toStdString()).string(), linked.string());
        EXPECT_FALSE(fs::exists(gone.parent_path()));
        EXPECT_EQ(QDir(QString::fromStdString(folder.string())).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{qs("registry"), qs("registry.lock")}));
    }
}

TEST_F(RegistryTest, ReadingCreatesNothingAndTheFirstWriteCreatesTheFolder)
{
    // A read of a store whose folder does not exist gives an empty value and creates neither the
    // folder nor the file.
    EXPECT_EQ(registry(HKEY_CURRENT_USER, "Software", "v").Value(), RegistryData());
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_path).absolutePath()));

    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "v");
    reg.setValueType(REG_SZ);
    // The first write creates the folder and the file, and the file begins with the signature.
    reg.setValue(qs("first"));
    EXPECT_TRUE(fileBytes().startsWith(signature));
    EXPECT_EQ(QFile(m_path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
        << "the store is the user's own";
}

TEST_F(RegistryTest, ChangesReachOtherStoresOnTheSameFile)
{
    // A second store object on the same file, with its own handles and no shared memory with
    // m_store.
    auto other = std::make_shared<FileRegistryStore>(m_path, FontFolder);
    cRegistry mine = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "Count");
    cRegistry theirs(other);
    theirs.setClassKey(HKEY_CURRENT_USER);
    theirs.setSectionKey(qs("Software\\Tamaro"));
    theirs.setValueKey(qs("Count"));
    mine.setValueType(REG_DWORD);
    theirs.setValueType(REG_DWORD);

    // Each write by one store is seen by the other's next read, and each later write keeps the
    // value the other store wrote before it.
    mine.setValue(int32_t(1));
    EXPECT_EQ(theirs.Value(), RegistryData(int32_t(1)));
    theirs.setValue(int32_t(2));
    EXPECT_EQ(mine.Value(), RegistryData(int32_t(2)));
    theirs.setValueKey(qs("Other"));
    theirs.setValue(int32_t(3));
    mine.setValueKey(qs("Third"));
    mine.setValue(int32_t(4));

    // Each change was made on the other's latest file.
    auto fresh = std::make_shared<FileRegistryStore>(m_path, QString());
    cRegistry check(fresh);
    check.setClassKey(HKEY_CURRENT_USER);
    check.setSectionKey(qs("Software\\Tamaro"));
    QStringList names;
    int32_t count = 0;
    check.EnumerateValues(names, count);
    EXPECT_EQ(names, (QStringList{qs("Count"), qs("Other"), qs("Third")}));
    // Every call made through theirs closed the handles it opened.
    EXPECT_EQ(other->openHandleCount(), 0u);
}

TEST_F(RegistryTest, ProgramsWritingAtOnceKeepEachOthersChanges)
{
    constexpr int Writers = 4;
    constexpr int ValuesEach = 40;
    std::vector<pid_t> children;
    for (int writer = 0; writer < Writers; ++writer) {
        // Each child runs its own store, makes 40 value writes in a shared key and creates 40 keys
        // of its own, all at the same time as the other children.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int status = 0;
            try {
                cRegistry reg(std::make_shared<FileRegistryStore>(m_path, QString()));
                reg.setClassKey(HKEY_CURRENT_USER);
                reg.setValueType(REG_DWORD);
                for (int i = 0; i < ValuesEach; ++i) {
                    reg.setSectionKey(qs("Software\\Shared"));
                    reg.setValueKey(QStringLiteral("writer %1 value %2").arg(writer).arg(i));
                    reg.setValue(int32_t(writer * 1000 + i));
                    reg.setSectionKey(QStringLiteral("Software\\Writer %1\\Key %2").arg(writer).arg(i));
                    reg.CreateKey();
                }
            } catch (...) {
                // Any exception becomes exit status 1, which the parent checks; _exit ends the
                // child without running the parent's atexit handlers or flushing its copied stdio
                // buffers.
                status = 1;
            }
            _exit(status);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Shared");
    QStringList names;
    int32_t count = 0;
    reg.EnumerateValues(names, count);
    // 4 writers times 40 values gives 160. A write made on an old copy of the file would drop
    // values from the other writers and lower this count.
    EXPECT_EQ(count, Writers * ValuesEach);
    for (int writer = 0; writer < Writers; ++writer) {
        for (int i = 0; i < ValuesEach; ++i) {
            reg.setValueKey(QStringLiteral("writer %1 value %2").arg(writer).arg(i));
            EXPECT_EQ(reg.Value(), RegistryData(int32_t(writer * 1000 + i))) << writer << " " << i;
        }
        cRegistry keys = registry(HKEY_CURRENT_USER, "");
        keys.setSectionKey(QStringLiteral("Software\\Writer %1").arg(writer));
        // Each writer's own key must hold all 40 subkeys it created.
        keys.EnumerateSections(names, count);
        EXPECT_EQ(count, ValuesEach);
    }
    EXPECT_FALSE(m_store->isDamaged());
}

TEST_F(RegistryTest, KeyPathsAndValueNamesNeverBecomeFilePaths)
{
    // Sections holding dots, slashes, percent escapes, spaces and brackets, under a value name
    // with slashes in it.
    const char *const sections[] = {"..\\..\\..\\escape", "Software\\..\\..", "/tmp/evil", "a/b/../../c",
                                    "Software\\%2e%2e", "Software\\ spaced \\[x]"};
    for (const char *section : sections) {
        cRegistry reg = registry(HKEY_CURRENT_USER, section, "../../value/name");
        reg.setValueType(REG_SZ);
        reg.setValue(qs(section));
    }
    for (const char *section : sections) {
        SCOPED_TRACE(section);
        // Each is read back under the value name in other case, so the names were stored as
        // registry names.
        EXPECT_EQ(registry(HKEY_CURRENT_USER, section, "../../VALUE/NAME").Value(), RegistryData(qs(section)));
    }

    // The whole tree under m_dir holds only the store folder, its file and its lock, so no key or
    // value name became a file or folder.
    QStringList files;
    QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(m_dir.path()).relativeFilePath(it.next()));
    files.sort();
    EXPECT_EQ(files, (QStringList{qs("Tamaro Utils"), qs("Tamaro Utils/registry"), qs("Tamaro Utils/registry.lock")}));
}

TEST_F(RegistryTest, StoreFollowsTheRulesOfTheWindowsRegistry)
{
    using Handle = RegistryStore::Handle;
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "Name", REG_SZ, sz("Galactic Pinball"));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\Sub", "", REG_SZ, sz(""));
    Handle readOnly = 0;
    // The lower-case path finds the key, and KEY_QUERY_VALUE grants only reading.
    ASSERT_EQ(m_store->openKey(HKEY_CURRENT_USER, "software\\tamaro", KEY_QUERY_VALUE, readOnly), RegResult::Success);

    // Rights: only what the key was opened for.
    EXPECT_EQ(m_store->setValue(readOnly, "Name", REG_SZ, sz("x")), RegResult::AccessDenied);
    EXPECT_EQ(m_store->deleteValue(readOnly, "Name"), RegResult::AccessDenied);
    QByteArray name;
    EXPECT_EQ(m_store->enumKey(readOnly, 0, 255, name), RegResult::AccessDenied);

    // Sizes: a buffer too small says how much is needed and is left alone.
    uint32_t type = 0;
    // "Galactic Pinball" is 16 bytes plus its NUL, 17 in all, so a size of 5 gives MoreData, size
    // becomes 17, and data is not overwritten.
    uint32_t size = 5;
    QByteArray data("untouched");
    EXPECT_EQ(m_store->queryValue(readOnly, "NAME", type, &data, size), RegResult::MoreData);
    EXPECT_EQ(size, 17u);
    EXPECT_EQ(data, QByteArray("untouched"));
    // "Name" is 4 bytes and needs 5 with its terminator; index 1 is past the only value, which
    // gives NoMoreItems.
    EXPECT_EQ(m_store->enumValue(readOnly, 0, 4, name), RegResult::MoreData) << "no room for the terminator";
    EXPECT_EQ(m_store->enumValue(readOnly, 0, 5, name), RegResult::Success);
    EXPECT_EQ(name, QByteArray("Name"));
    EXPECT_EQ(m_store->enumValue(readOnly, 1, 5, name), RegResult::NoMoreItems);

    // Keys: a key with subkeys stays; a deleted key's handle says so.
    EXPECT_EQ(m_store->deleteKey(HKEY_CURRENT_USER, "Software\\Tamaro"), RegResult::AccessDenied);
    EXPECT_EQ(m_store->deleteKey(HKEY_CURRENT_USER, "Software\\Tamaro\\Sub"), RegResult::Success);
    EXPECT_EQ(m_store->deleteKey(HKEY_CURRENT_USER, "Software\\Tamaro\\Sub"), RegResult::FileNotFound);
    Handle doomed = 0;
    // A trailing backslash is accepted, and a handle open on a key deleted later reports
    // KeyDeleted rather than FileNotFound.
    ASSERT_EQ(m_store->createKey(HKEY_CURRENT_USER, "Software\\Doomed\\", KEY_QUERY_VALUE, doomed), RegResult::Success);
    EXPECT_EQ(m_store->deleteKey(HKEY_CURRENT_USER, "Software\\Doomed"), RegResult::Success);
    EXPECT_EQ(m_store->queryValue(doomed, "", type, nullptr, size), RegResult::KeyDeleted);

    // Paths and names the registry cannot hold.
    Handle key = 0;
    // An empty segment and a leading backslash are bad paths. A 256-character name is an invalid
    // parameter, a root of 0 is an invalid handle, and a missing key is not found.
    EXPECT_EQ(m_store->createKey(HKEY_CURRENT_USER, "a\\\\b", KEY_QUERY_VALUE, key), RegResult::BadPathname);
    EXPECT_EQ(m_store->createKey(HKEY_CURRENT_USER, "\\a", KEY_QUERY_VALUE, key), RegResult::BadPathname);
    EXPECT_EQ(m_store->createKey(HKEY_CURRENT_USER, QByteArray(256, 'k'), KEY_QUERY_VALUE, key),
              RegResult::InvalidParameter);
    EXPECT_EQ(m_store->createKey(0, "a", KEY_QUERY_VALUE, key), RegResult::InvalidHandle);
    EXPECT_EQ(m_store->openKey(HKEY_CURRENT_USER, "Software\\Missing", KEY_QUERY_VALUE, key), RegResult::FileNotFound);

    // Handles: closed once; the roots need no closing.
    EXPECT_EQ(m_store->closeKey(doomed), RegResult::Success);
    EXPECT_EQ(m_store->closeKey(readOnly), RegResult::Success);
    EXPECT_EQ(m_store->closeKey(readOnly), RegResult::InvalidHandle);
    EXPECT_EQ(m_store->closeKey(HKEY_CURRENT_USER), RegResult::Success);
}

} // namespace
