/*
 * Checks how cRegistry reads what the file store holds. The type recorded with a value decides how
 * its bytes become RegistryData, and expandable text has its environment references replaced. A
 * value that cannot be read falls back to the Default. Names match without case but keep their
 * first spelling. Enumeration keeps insertion order and ends at a name too long for its buffer.
 * The fonts folder is answered by the store unless the registry holds one. Values are placed with
 * the fixture's seed helper and read back through registry() and GetFontDir.
 */
#include "GetFontDir.h"
#include "RegistryTestSupport.h"

#include <QStringList>

namespace {

struct ReadCase
{
    const char *name;
    // Signed so it can be compared with ValueType() and can hold type 11, which no REG_ constant
    // in these cases names.
    int32_t type;
    QByteArray data;
    RegistryData expected;
};

class ReadConversion : public RegistryTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadConversion, ConvertsTheStoredBytesByType)
{
    const ReadCase &c = GetParam();
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "v", static_cast<uint32_t>(c.type), c.data);
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "v");
    // Set to REG_NONE first, so the check below shows that Value() takes its type from the stored
    // value.
    reg.setValueType(REG_NONE);

    const RegistryData value = reg.Value();

    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(reg.ValueType(), c.type);
}

// Text keeps everything before its terminator. One NUL or no bytes give an empty string. DWORD
// bytes are read little-endian: 78 56 34 12 gives 0x12345678, which is 305419896, and only two
// bytes give 0x0201. The big-endian type reads 12 34 56 78 as 0x12345678. Binary, none, link and
// unlisted types come back as their raw bytes.
INSTANTIATE_TEST_SUITE_P(
    EveryType, ReadConversion,
    ::testing::Values(
        ReadCase{"Text", REG_SZ, QByteArray("C:\\Fonts", 9), qs("C:\\Fonts")},
        ReadCase{"TextOfOneNul", REG_SZ, QByteArray(1, '\0'), QString()},
        ReadCase{"TextOfNoBytes", REG_SZ, QByteArray(), QString()},
        // Written by some other program without its terminator: no character is lost.
        ReadCase{"TextWithoutTerminator", REG_SZ, QByteArray("abc"), qs("abc")},
        ReadCase{"TextInUtf8", REG_SZ, QByteArray("Gr\xC3\xBC\xC3\x9F" "e\0", 8), qs("Grüße")},
        // Each string keeps its NUL; the list's closing NUL goes.
        ReadCase{"MultiString", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5), QStringView(u"a\0b\0", 4).toString()},
        ReadCase{"Dword", REG_DWORD, bytes({0x78, 0x56, 0x34, 0x12}), int32_t(305419896)},
        ReadCase{"NegativeDword", REG_DWORD, bytes({0xFF, 0xFF, 0xFF, 0xFF}), int32_t(-1)},
        ReadCase{"ShortDword", REG_DWORD, bytes({0x01, 0x02}), int32_t(0x0201)},
        ReadCase{"BigEndianDword", REG_DWORD_BIG_ENDIAN, bytes({0x12, 0x34, 0x56, 0x78}), int32_t(0x12345678)},
        ReadCase{"Binary", REG_BINARY, bytes({0, 1, 2, 0xFF}), bytes({0, 1, 2, 0xFF})},
        ReadCase{"EmptyNone", REG_NONE, QByteArray(), QByteArray()},
        ReadCase{"Link", REG_LINK, bytes({'x', 0}), bytes({'x', 0})},
        ReadCase{"UnlistedType", 11, bytes({1, 2, 3, 4, 5, 6, 7, 8}), bytes({1, 2, 3, 4, 5, 6, 7, 8})}),
    [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST_F(RegistryTest, ExpandableTextReadsWithEnvironmentReferencesReplaced)
{
    qputenv("TAMARO_TEST_ROMS", "/srv/roms");
    qunsetenv("TAMARO_TEST_UNSET");
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "Path", REG_EXPAND_SZ,
         sz("%TAMARO_TEST_ROMS%\\vb;%TAMARO_TEST_UNSET%;50%"));
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "Path");

    // A defined reference is replaced; an undefined one and a lone percent sign stay as written,
    // and backslashes stay too.
    EXPECT_EQ(reg.Value(), RegistryData(qs("/srv/roms\\vb;%TAMARO_TEST_UNSET%;50%")));
    EXPECT_EQ(reg.ValueType(), REG_EXPAND_SZ);
}

TEST_F(RegistryTest, UnreadableValueGivesDefaultAndKeepsValueType)
{
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "present", REG_SZ, sz("x"));
    const struct
    {
        uint32_t root;
        const char *section;
        const char *value;
    } missing[] = {
        {HKEY_CURRENT_USER, "Software\\Tamaro", "absent"},  // no such value
        {HKEY_CURRENT_USER, "Software\\Nothing", "present"}, // no such key
        {0, "Software\\Tamaro", "present"},                  // no root key
        {0x12345678u, "Software\\Tamaro", "present"},        // not a root key
        {HKEY_CURRENT_USER, "\\Software\\Tamaro", "present"}, // not a key path
    };
    // Each entry fails a different way: no value, no key, root 0, an unknown root and a path with
    // a leading backslash. In every case Value() gives the Default, and the ValueType set before
    // the read stays.
    for (const auto &m : missing) {
        SCOPED_TRACE(m.section);
        cRegistry reg = registry(m.root, m.section, m.value);
        reg.setValueType(REG_DWORD);
        EXPECT_EQ(reg.Value(), RegistryData()) << "an unset Default is nothing";
        reg.setDefault(qs("fallback"));
        EXPECT_EQ(reg.Value(), RegistryData(qs("fallback")));
        EXPECT_EQ(reg.ValueType(), REG_DWORD);
    }
}

TEST_F(RegistryTest, KeyExists)
{
    // Seeding Header also creates its parents, so the shorter path exists without a value of its
    // own.
    seed(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Header", "", REG_SZ, QByteArray(1, '\0'));
    EXPECT_TRUE(registry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Header").KeyExists());
    EXPECT_TRUE(registry(HKEY_LOCAL_MACHINE, "software\\TAMARO").KeyExists()) << "names ignore case";
    EXPECT_TRUE(registry(HKEY_LOCAL_MACHINE, "").KeyExists()) << "the root itself";
    EXPECT_FALSE(registry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Other").KeyExists());
    EXPECT_FALSE(registry(HKEY_CLASSES_ROOT, "SOFTWARE\\Tamaro").KeyExists()) << "roots are separate";
    EXPECT_FALSE(registry(0, "SOFTWARE\\Tamaro").KeyExists()) << "ClassKey still 0";
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    cRegistry writer = registry(HKEY_CURRENT_USER, "Software\\MyApp", "Window Width");
    writer.setValueType(REG_DWORD);
    writer.setValue(int32_t(640));
    writer.setSectionKey(qs("SOFTWARE\\MYAPP"));
    writer.setValueKey(qs("WINDOW WIDTH"));
    // The upper-case spellings reach the same key and value, so this overwrites 640 rather than
    // adding a second value.
    writer.setValue(int32_t(800));

    cRegistry reader = registry(HKEY_CURRENT_USER, "software\\myapp", "window width");
    EXPECT_EQ(reader.Value(), RegistryData(int32_t(800)));
    QStringList names;
    int32_t count = -1;
    reader.EnumerateValues(names, count);
    // Enumeration gives the spelling the names were created with, not the one used for the later
    // write.
    EXPECT_EQ(names, QStringList{qs("Window Width")});
    reader.setSectionKey(qs("software"));
    reader.EnumerateSections(names, count);
    EXPECT_EQ(names, QStringList{qs("MyApp")});
}

TEST_F(RegistryTest, EnumeratesValuesAndSubkeysInTheirOrder)
{
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "zeta", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "alpha", REG_DWORD, bytes({1, 0, 0, 0}));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "a much longer value name", REG_BINARY, {});
    // Rewriting a value keeps its place.
    seed(HKEY_CURRENT_USER, "Software\\Tamaro", "ZETA", REG_DWORD, bytes({2, 0, 0, 0}));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\Recent", "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\Colours\\Dark", "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\Boot", "", REG_SZ, QByteArray(1, '\0'));

    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro");
    QStringList names{qs("left over")};
    int32_t count = -1;
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    // The list is replaced, not appended to. The unnamed value comes out as an empty string, and
    // values come in the order they were first written.
    EXPECT_EQ(names, (QStringList{qs("zeta"), QString(), qs("alpha"), qs("a much longer value name")}));
    EXPECT_EQ(count, 4);

    EXPECT_TRUE(reg.EnumerateSections(names, count));
    // Colours came into being as the parent of Dark and takes its place in the order of creation.
    EXPECT_EQ(names, (QStringList{qs("Recent"), qs("Colours"), qs("Boot")}));
    EXPECT_EQ(count, 3);
}

TEST_F(RegistryTest, EnumeratingAMissingKeyGivesNothing)
{
    // A missing key and a class key of 0 are both read as an empty key: the calls return true,
    // clear the list and set count to 0.
    for (const auto &[root, section] : {std::pair{HKEY_CURRENT_USER, "Software\\Missing"}, std::pair{0u, ""}}) {
        cRegistry reg = registry(root, section);
        QStringList names{qs("left over")};
        int32_t count = 7;
        EXPECT_TRUE(reg.EnumerateValues(names, count));
        EXPECT_TRUE(names.isEmpty());
        EXPECT_EQ(count, 0);
        names = QStringList{qs("left over")};
        count = 7;
        EXPECT_TRUE(reg.EnumerateSections(names, count));
        EXPECT_TRUE(names.isEmpty());
        EXPECT_EQ(count, 0);
    }
}

TEST_F(RegistryTest, SubkeyNameTooLongForTheBufferEndsTheList)
{
    const QByteArray longest(255, 'k');
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\first", "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\" + QByteArray(254, 'n'), "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\" + longest, "", REG_SZ, QByteArray(1, '\0'));
    seed(HKEY_CURRENT_USER, "Software\\Tamaro\\after", "", REG_SZ, QByteArray(1, '\0'));

    QStringList names;
    int32_t count = 0;
    registry(HKEY_CURRENT_USER, "Software\\Tamaro").EnumerateSections(names, count);
    // The 254-character name still fits the enumeration buffer; the 255-character one does not,
    // and the list ends there, so "after" is dropped although it exists.
    EXPECT_EQ(names, (QStringList{qs("first"), QString(254, QLatin1Char('n'))}));
    EXPECT_EQ(count, 2);
}

TEST_F(RegistryTest, FontsFolderReadsAsStartUpReadsIt)
{
    cRegistry reg = registry(HKEY_USERS, ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                             "Fonts");
    reg.setValueType(REG_SZ);
    // No Fonts value is stored: the store answers with the folder it was built with, and
    // GetFontDir adds a trailing slash.
    EXPECT_EQ(reg.Value(), RegistryData(FontFolder));
    EXPECT_EQ(reg.ValueType(), REG_SZ);
    EXPECT_EQ(GetFontDir(m_store), FontFolder + QLatin1Char('/'));

    // The answer is the store's own: it never reaches the file.
    registry(HKEY_CURRENT_USER, "Software\\Tamaro").CreateKey();
    EXPECT_FALSE(fileBytes().contains("Fonts"));
    EXPECT_FALSE(fileBytes().contains("Shell Folders"));
}

TEST_F(RegistryTest, FontsFolderStoredInTheRegistryWins)
{
    const QByteArray shellFolders = ".DEFAULT\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    const struct
    {
        const char *name;
        uint32_t type;
        QByteArray data;
        QString expected;
    } cases[] = {
        {"text", REG_SZ, sz("/usr/share/fonts"), qs("/usr/share/fonts/")},
        {"expandable", REG_EXPAND_SZ, sz("%TAMARO_TEST_HOME%/f"), qs("/home/x/f/")},
        {"drive root", REG_SZ, sz("C:\\"), qs("C:\\")},
        {"not text", REG_BINARY, bytes({1, 2, 3, 4, 5}), QString()},
    };
    qputenv("TAMARO_TEST_HOME", "/home/x");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The lower-case "fonts" matches the Fonts value, and each case overwrites the one before.
        seed(HKEY_USERS, shellFolders, "fonts", c.type, c.data);
        EXPECT_EQ(GetFontDir(m_store), c.expected);
    }
    EXPECT_TRUE(fileBytes().contains("Shell Folders")) << "a value written there is the user's";
}

TEST(GetFontDir, EmptyWhenTheFolderIsUnknown)
{
    QTemporaryDir dir;
    auto store = std::make_shared<FileRegistryStore>(dir.filePath(QStringLiteral("registry")), QString());
    // With no folder given to the store and no value stored, the font folder is empty.
    EXPECT_EQ(GetFontDir(store), QString());
}

} // namespace
