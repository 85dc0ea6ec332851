/*
 * Checks how cRegistry writes, creates and deletes registry data, judged by what the fixture's
 * stored() helper finds afterwards rather than by cRegistry's own reads. A write takes its target
 * from the root, section and value name given to registry(), and its stored form from the
 * ValueType set beforehand. A later read sets ValueType from what was stored. Failures must raise
 * a cRegistryError carrying a number, a source and a description, with every key handle closed and
 * nothing written.
 */
#include "RegistryTestSupport.h"

#include <functional>

namespace {

// One row of the write table: name becomes the test's suffix, valueType is set before writing,
// value goes to setValue, and expected is the type and raw bytes the store must then hold.
struct WriteCase
{
    const char *name;
    int32_t valueType;
    RegistryData value;
    StoredValue expected;
};

class WriteForm : public RegistryTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteForm, StoresTheFormThatValueTypeAsksFor)
{
    const WriteCase &c = GetParam();
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro\\New", "v");
    // ValueType must come back unchanged even when the stored type differs, as in Reference, which
    // stores REG_EXPAND_SZ while ValueType stays REG_SZ.
    reg.setValueType(c.valueType);

    reg.setValue(c.value);

    EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Tamaro\\New", "v"), c.expected);
    EXPECT_EQ(reg.ValueType(), c.valueType) << "writing leaves ValueType alone";
}

// Text is stored as its UTF-8 bytes, so ü becomes C3 BC, and an integer under REG_SZ is written as
// decimal text. REG_DWORD takes any integer width: the int16_t -2 is sign-extended to 0xFFFFFFFE,
// stored as FE FF FF FF.
INSTANTIATE_TEST_SUITE_P(
    EveryType, WriteForm,
    ::testing::Values(
        WriteCase{"Text", REG_SZ, qs("C:\\Tamaro"), {REG_SZ, sz("C:\\Tamaro")}},
        WriteCase{"EmptyText", REG_SZ, QString(), {REG_SZ, sz("")}},
        WriteCase{"TextInUtf8", REG_SZ, qs("Grüße"), {REG_SZ, sz("Gr\xC3\xBC\xC3\x9F" "e")}},
        // The stored type follows the text: a "%", then another at least two characters on.
        WriteCase{"OnePercent", REG_SZ, qs("\"C:\\x.exe\" \"%1\""), {REG_SZ, sz("\"C:\\x.exe\" \"%1\"")}},
        WriteCase{"Reference", REG_SZ, qs("%SystemRoot%\\Fonts"), {REG_EXPAND_SZ, sz("%SystemRoot%\\Fonts")}},
        WriteCase{"ShortestReference", REG_SZ, qs("%a%"), {REG_EXPAND_SZ, sz("%a%")}},
        WriteCase{"AdjacentPercents", REG_EXPAND_SZ, qs("100%%"), {REG_SZ, sz("100%%")}},
        WriteCase{"ExpandWithoutReference", REG_EXPAND_SZ, qs("50% off"), {REG_SZ, sz("50% off")}},
        WriteCase{"IntegerAsText", REG_SZ, int32_t(-42), {REG_SZ, sz("-42")}},
        WriteCase{"Dword", REG_DWORD, int32_t(0x12345678), {REG_DWORD, bytes({0x78, 0x56, 0x34, 0x12})}},
        // No byte reversal on the way in: stored as a plain little-endian DWORD.
        WriteCase{"BigEndianDword", REG_DWORD_BIG_ENDIAN, int32_t(0x12345678),
                  {REG_DWORD, bytes({0x78, 0x56, 0x34, 0x12})}},
        WriteCase{"ShortInteger", REG_DWORD, int16_t(-2), {REG_DWORD, bytes({0xFE, 0xFF, 0xFF, 0xFF})}},
        WriteCase{"Binary", REG_BINARY, bytes({0xDE, 0xAD, 0x00, 0xEF}), {REG_BINARY, bytes({0xDE, 0xAD, 0x00, 0xEF})}},
        WriteCase{"EmptyBinary", REG_BINARY, QByteArray(), {REG_BINARY, QByteArray()}}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST_F(RegistryTest, WrittenValuesReadBack)
{
    cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "Name");
    // Each pair is written, then read with ValueType reset to REG_NONE, so the type check can pass
    // only if reading takes the type from the store.
    for (const auto &[type, value] : {std::pair{REG_SZ, RegistryData(qs("Wario Land"))},
                                      std::pair{REG_DWORD, RegistryData(int32_t(-7))},
                                      std::pair{REG_BINARY, RegistryData(bytes({1, 2, 3}))}}) {
        reg.setValueType(type);
        reg.setValue(value);
        reg.setValueType(REG_NONE);
        EXPECT_EQ(reg.Value(), value);
        EXPECT_EQ(reg.ValueType(), type);
    }
}

TEST_F(RegistryTest, DwordTypeWithAnythingButAnIntegerWritesNothing)
{
    // Digit text, an empty RegistryData and the four bytes of a little-endian 1 are all refused
    // under REG_DWORD without an exception and without creating the value; each pass uses a fresh
    // cRegistry.
    for (const RegistryData &value : {RegistryData(qs("12")), RegistryData(), RegistryData(bytes({1, 0, 0, 0}))}) {
        cRegistry reg = registry(HKEY_CURRENT_USER, "Software\\Tamaro", "Count");
        reg.setValueType(REG_DWORD);
        EXPECT_NO_THROW(reg.setValue(value));
        EXPECT_EQ(stored(HKEY_CURRENT_USER, "Software\\Tamaro", "Count"), std::nullopt);
    }
}

TEST_F(RegistryTest, CreatesAndDeletesKeysAndValues)
{
    // Header still exists after Deep is deleted, so CreateKey made the keys above Deep as well,
    // and DeleteKey removes only the last one.
    cRegistry reg = registry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Header\\Deep", "Width");
    EXPECT_TRUE(reg.CreateKey());
    EXPECT_TRUE(reg.CreateKey()) << "an existing key is simply opened";
    EXPECT_TRUE(reg.KeyExists());

    reg.setValueType(REG_DWORD);
    reg.setValue(int32_t(384));
    // DeleteValue removes Width but leaves its key in place for DeleteKey to remove.
    EXPECT_TRUE(reg.DeleteValue());
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Header\\Deep", "Width"), std::nullopt);

    EXPECT_TRUE(reg.DeleteKey());
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_TRUE(registry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Header").KeyExists()) << "only the last key goes";
}

// The action runs against a cRegistry for HKEY_LOCAL_MACHINE, section SOFTWARE\Tamaro, value v;
// number and description are what the raised error must carry.
struct ErrorCase
{
    const char *name;
    std::function<void(cRegistry &)> action;
    int32_t number;
    const char *description;
};

TEST_F(RegistryTest, FailuresRaiseTheirNumberSourceAndDescription)
{
    // The seeded Child gives SOFTWARE\Tamaro a subkey, which is what makes "delete a key with
    // subkeys" fail; the check after the loop shows that this failure left Child and its value in
    // place.
    seed(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Child", "kept", REG_SZ, sz("x"));
    // with sets the type and then writes; at first repoints the root and section, so cases built
    // without it act on SOFTWARE\Tamaro under HKEY_LOCAL_MACHINE.
    const auto with = [](int32_t type, RegistryData value) {
        return [type, value](cRegistry &reg) {
            reg.setValueType(type);
            reg.setValue(value);
        };
    };
    const auto at = [](uint32_t root, const char *section, std::function<void(cRegistry &)> action) {
        return [root, section, action](cRegistry &reg) {
            reg.setClassKey(root);
            reg.setSectionKey(qs(section));
            action(reg);
        };
    };
    // Roots appear in descriptions as signed 32-bit decimals: HKEY_LOCAL_MACHINE, 0x80000002,
    // prints as -2147483646, and HKEY_CLASSES_ROOT as -2147483648. REG_BINARY with text or an
    // integer raises 26001 with an empty description, while REG_NONE, REG_LINK and -1 raise
    // ErrSetValue, naming the value as text.
    const ErrorCase cases[] = {
        {"binary needs a byte array", with(REG_BINARY, qs("0102")), 26001, ""},
        {"binary needs a byte array, not an integer", with(REG_BINARY, int32_t(1)), 26001, ""},
        {"type none", with(REG_NONE, qs("x")), cRegistry::ErrSetValue,
         "Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Tamaro',Key: 'v' to value: 'x'"},
        {"type link", with(REG_LINK, int32_t(12)), cRegistry::ErrSetValue,
         "Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Tamaro',Key: 'v' to value: '12'"},
        {"negative type", with(-1, qs("x")), cRegistry::ErrSetValue,
         "Failed to set registry value Key: '-2147483646',Section: 'SOFTWARE\\Tamaro',Key: 'v' to value: 'x'"},
        {"write under no root", at(0, "Software", with(REG_SZ, qs("y"))), 26001,
         "Failed to set registry value Key: '0',Section: 'Software',Key: 'v' to value: 'y'"},
        {"write to a bad path", at(HKEY_CLASSES_ROOT, "a\\\\b", with(REG_SZ, qs("y"))), 26001,
         "Failed to set registry value Key: '-2147483648',Section: 'a\\\\b',Key: 'v' to value: 'y'"},
        {"create under no root", at(0, "Software\\Tamaro", [](cRegistry &reg) { reg.CreateKey(); }), 26001,
         "Failed to create registry Key: 'Software\\Tamaro"},
        {"delete a missing key", at(HKEY_LOCAL_MACHINE, "SOFTWARE\\Missing", [](cRegistry &reg) { reg.DeleteKey(); }),
         26001, "Failed to delete registry Key: '-2147483646',Section: 'SOFTWARE\\Missing"},
        {"delete a key with subkeys", [](cRegistry &reg) { reg.DeleteKey(); }, 26001,
         "Failed to delete registry Key: '-2147483646',Section: 'SOFTWARE\\Tamaro"},
        {"delete a root", at(HKEY_LOCAL_MACHINE, "", [](cRegistry &reg) { reg.DeleteKey(); }), 26001,
         "Failed to delete registry Key: '-2147483646',Section: '"},
        {"delete a value of a missing key",
         at(HKEY_USERS, "Missing", [](cRegistry &reg) { reg.DeleteValue(); }), 26001,
         "Failed to open key '-2147483645',Section: 'Missing' for delete access"},
        {"delete a missing value", [](cRegistry &reg) { reg.DeleteValue(); }, 26001,
         "Failed to delete registry Key: '-2147483646',Section: 'SOFTWARE\\Tamaro',Key: 'v"},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.name);
        cRegistry reg = registry(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro", "v");
        // When nothing is raised, error is empty, and the assertion stops this case before its
        // fields are read.
        const auto error = raisedBy([&] { c.action(reg); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), c.number);
        EXPECT_EQ(error->source(), qs("test_registry.cRegistry"));
        EXPECT_EQ(error->description(), qs(c.description));
        // Every failure path, early or late, must leave no key handle open.
        EXPECT_EQ(m_store->openHandleCount(), 0u) << "the key was closed";
        EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro", "v"), std::nullopt);
    }
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tamaro\\Child", "kept"), (StoredValue{REG_SZ, sz("x")}));
}

// Each error number must fit int32_t, so ErrSetValue is -2147194455, and what() joins source,
// number and description in that order.
TEST(cRegistryError, NumbersAreSigned32BitValues)
{
    EXPECT_EQ(cRegistry::ErrSetValue, -2147194455);
    EXPECT_EQ(cRegistry::ErrEnumerateSections, -2147194454);
    EXPECT_EQ(cRegistry::ErrInvalidItemList, -2147194452);
    EXPECT_EQ(cRegistry::ErrClassNotDefined, -2147194451);
    const cRegistryError error(cRegistry::ErrSetValue, qs("x.cRegistry"), qs("Failed"));
    EXPECT_STREQ(error.what(), "x.cRegistry: error -2147194455: Failed");
}

} // namespace
