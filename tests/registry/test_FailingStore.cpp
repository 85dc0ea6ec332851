// Failures that a real store cannot produce on demand, through a store that
// passes every call on to a real one unless a test tells it otherwise.
#include "RegistryTestSupport.h"

#include <QStringList>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Wraps a real RegistryStore. Every call first asks fault whether to run, and openKey and
// createKey also log the access they asked for and track the handles they return, so tests can
// check both the rights requested and that each handle is closed exactly once.
class FailingStore : public RegistryStore
{
public:
    // Pass is "let the call through"; any other result is returned instead of calling.
    static constexpr int32_t Pass = -1;
    // Called before each operation with its name and, for enumerations, the index.
    // May throw to stand for a failure that is not the registry's.
    std::function<int32_t(const std::string &operation, uint32_t index)> fault;

    explicit FailingStore(std::shared_ptr<RegistryStore> inner) : m_inner(std::move(inner)) {}

    // Handles from successful opens and creates that are not yet closed; tests expect this to be
    // empty after every use.
    std::set<Handle> live;
    std::vector<std::pair<std::string, uint32_t>> opened; // operation and access asked for

    int32_t openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override
    {
        return track("openKey", access, [&] { return m_inner->openKey(parent, subKey, access, key); }, key);
    }
    int32_t createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override
    {
        return track("createKey", access, [&] { return m_inner->createKey(parent, subKey, access, key); }, key);
    }
    int32_t closeKey(Handle key) override
    {
        // closeKey is never faulted: it checks that the handle was live, then always forwards the
        // call.
        EXPECT_EQ(live.erase(key), 1u) << "closing a key that is not open";
        return m_inner->closeKey(key);
    }
    int32_t deleteKey(Handle parent, const QByteArray &subKey) override
    {
        return call("deleteKey", 0, [&] { return m_inner->deleteKey(parent, subKey); });
    }
    int32_t queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data, uint32_t &size) override
    {
        // A null data pointer asks only for the size and a non-null one reads the data, so the two
        // steps get separate names and can be failed one at a time.
        return call(data ? "queryValueData" : "queryValueSize", 0,
                    [&] { return m_inner->queryValue(key, name, type, data, size); });
    }
    int32_t setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data) override
    {
        return call("setValue", 0, [&] { return m_inner->setValue(key, name, type, data); });
    }
    int32_t deleteValue(Handle key, const QByteArray &name) override
    {
        return call("deleteValue", 0, [&] { return m_inner->deleteValue(key, name); });
    }
    int32_t queryLongestValueName(Handle key, uint32_t &length) override
    {
        return call("queryLongestValueName", 0, [&] { return m_inner->queryLongestValueName(key, length); });
    }
    int32_t enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override
    {
        // The index goes to fault, so a test can fail a single step of an enumeration.
        return call("enumValue", index, [&] { return m_inner->enumValue(key, index, capacity, name); });
    }
    int32_t enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override
    {
        return call("enumKey", index, [&] { return m_inner->enumKey(key, index, capacity, name); });
    }

private:
    template <typename Call>
    int32_t call(const std::string &operation, uint32_t index, Call pass)
    {
        // Without a fault every call passes through. A throwing fault leaves this wrapper without
        // the inner store being called.
        const int32_t injected = fault ? fault(operation, index) : Pass;
        return injected == Pass ? pass() : injected;
    }
    template <typename Call>
    int32_t track(const std::string &operation, uint32_t access, Call pass, Handle &key)
    {
        // The attempt is logged before fault is asked, so refused and throwing opens are recorded
        // too.
        opened.emplace_back(operation, access);
        const int32_t result = call(operation, 0, pass);
        if (result == RegResult::Success) {
            // A failed insert would mean the inner store handed out a handle that is already open.
            EXPECT_TRUE(live.insert(key).second);
        }
        return result;
    }

    std::shared_ptr<RegistryStore> m_inner;
};

// Seeds the real store, then puts FailingStore in front of it; the base TearDown still checks the
// real store's own open count as well.
class FailingStoreTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // seed always goes through m_store, so its opens are never tracked or faulted, even when
        // it is called from inside a fault.
        seedKeys();
        m_failing = std::make_shared<FailingStore>(m_store);
    }

    // The keys and values the tests start from, put back as they were.
    void seedKeys()
    {
        // Values a, b and c give an enumeration three steps, and the shell\open subkey gives
        // DeleteKey and the subkey listing something to meet.
        seed(HKEY_CLASSES_ROOT, "Tamaro.VbRom\\shell\\open", "", REG_SZ, sz("&Open"));
        seed(HKEY_CLASSES_ROOT, "Tamaro.VbRom", "a", REG_SZ, sz("1"));
        seed(HKEY_CLASSES_ROOT, "Tamaro.VbRom", "b", REG_SZ, sz("2"));
        seed(HKEY_CLASSES_ROOT, "Tamaro.VbRom", "c", REG_SZ, sz("3"));
    }

    void TearDown() override
    {
        // This runs before the base check, so a handle leaked through the wrapper is reported with
        // its own message.
        EXPECT_TRUE(m_failing->live.empty()) << "a key was left open";
        RegistryTest::TearDown();
    }

    // By default the object points at value a of the seeded class key below HKEY_CLASSES_ROOT.
    cRegistry failingRegistry(const char *section = "Tamaro.VbRom", const char *value = "a")
    {
        cRegistry reg(m_failing);
        reg.setClassKey(HKEY_CLASSES_ROOT);
        reg.setSectionKey(qs(section));
        reg.setValueKey(qs(value));
        return reg;
    }

    std::shared_ptr<FailingStore> m_failing;
};

// Crosses every store operation with every public use, once with the operation refused with
// AccessDenied and once throwing an exception that is not a cRegistryError. It requires that no
// use leaves a handle open and that only cRegistryError escapes.
TEST_F(FailingStoreTest, EveryOperationClosesWhatItOpensWhateverFails)
{
    const char *const operations[] = {"openKey",   "createKey",   "queryValueSize", "queryValueData",
                                      "setValue",  "deleteValue", "deleteKey",      "queryLongestValueName",
                                      "enumValue", "enumKey"};
    const std::vector<std::pair<const char *, std::function<void(cRegistry &)>>> uses = {
        {"KeyExists", [](cRegistry &reg) { reg.KeyExists(); }},
        {"Value", [](cRegistry &reg) { reg.Value(); }},
        {"EnumerateValues", [](cRegistry &reg) { QStringList n; int32_t c; reg.EnumerateValues(n, c); }},
        {"EnumerateSections", [](cRegistry &reg) { QStringList n; int32_t c; reg.EnumerateSections(n, c); }},
        {"write text", [](cRegistry &reg) { reg.setValueType(REG_SZ); reg.setValue(qs("x")); }},
        {"write dword", [](cRegistry &reg) { reg.setValueType(REG_DWORD); reg.setValue(int32_t(1)); }},
        {"write text as binary", [](cRegistry &reg) { reg.setValueType(REG_BINARY); reg.setValue(qs("x")); }},
        {"CreateKey", [](cRegistry &reg) { reg.CreateKey(); }},
        {"DeleteValue", [](cRegistry &reg) { reg.DeleteValue(); }},
        {"DeleteKey", [](cRegistry &reg) { reg.setSectionKey(qs("Tamaro.VbRom\\shell\\open")); reg.DeleteKey(); }},
        {"CreateEXEAssociation",
         [](cRegistry &reg) {
             // All three extra verbs and an icon are on, so the association reaches every write it
             // can make.
             reg.CreateEXEAssociation(qs("x"), qs("Tamaro.VbRom"), qs("d"), qs("vb"), {}, true, {}, true, {}, true, {},
                                      1);
         }},
        {"CreateAdditionalEXEAssociations",
         [](cRegistry &reg) {
             reg.setClassKey(HKEY_CLASSES_ROOT);
             reg.CreateAdditionalEXEAssociations(qs("Tamaro.VbRom"), {qs("a"), qs("b"), qs("c")});
         }},
    };
    // Every operation the store is asked for is one of the list, and each
    // fault armed is met by some use: a name that went out of step would
    // leave its loop testing nothing.
    std::set<std::string> asked;
    for (const char *operation : operations) {
        for (const bool throws : {false, true}) {
            int met = 0;
            // Records each operation name seen, counts the hits on the armed operation, and
            // refuses or throws only for that one.
            m_failing->fault = [&](const std::string &name, uint32_t) -> int32_t {
                asked.insert(name);
                if (name != operation)
                    return FailingStore::Pass;
                ++met;
                if (throws)
                    throw std::runtime_error("out of memory");
                return RegResult::AccessDenied;
            };
            for (const auto &[use, action] : uses) {
                SCOPED_TRACE(std::string(use) + " with " + operation + (throws ? " throwing" : " refused"));
                // Each use meets the keys as seeded, not as the uses before left them.
                seedKeys();
                // A fresh object for each use, so a section or class changed by one use does not
                // carry over.
                cRegistry reg = failingRegistry();
                try {
                    action(reg);
                } catch (const cRegistryError &) {
                    // The class's own error is fine; anything else escaping is not.
                }
                // This is checked after every use, so a leak is tied to the use named in the
                // trace.
                EXPECT_TRUE(m_failing->live.empty()) << "a key was left open";
            }
            // met adds up the armed operation's hits over all uses in this mode.
            EXPECT_GT(met, 0) << "no use reached " << operation;
        }
    }
    // Requiring an exact match catches an operation the class calls that the list lacks, which
    // would never be faulted.
    EXPECT_EQ(asked, std::set<std::string>(std::begin(operations), std::end(operations)));
}

// With every store call throwing, reads absorb the failure. Value returns Default and keeps
// ValueType, KeyExists answers false, and EnumerateValues still returns true with the list emptied
// and a count of zero.
TEST_F(FailingStoreTest, ReadingNeverRaises)
{
    m_failing->fault = [](const std::string &, uint32_t) -> int32_t { throw std::runtime_error("out of memory"); };
    cRegistry reg = failingRegistry();
    reg.setDefault(qs("default"));
    reg.setValueType(REG_DWORD);
    EXPECT_EQ(reg.Value(), RegistryData(qs("default")));
    EXPECT_EQ(reg.ValueType(), REG_DWORD);
    EXPECT_FALSE(reg.KeyExists());
    // Pre-filled, to show that the list and count are reset rather than left as they were passed
    // in.
    QStringList names{qs("left over")};
    int32_t count = 9;
    EXPECT_TRUE(reg.EnumerateValues(names, count));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(count, 0);
}

// Only the write is refused, so the error comes from setValue. The message gives the root as a
// number, the section, the value name, and the value shown as text, whether it was text, an
// integer or raw bytes.
TEST_F(FailingStoreTest, RefusedWriteRaisesTheSetValueError)
{
    m_failing->fault = [](const std::string &name, uint32_t) {
        return name == "setValue" ? RegResult::AccessDenied : FailingStore::Pass;
    };
    for (const auto &[type, value, shown] :
         {std::tuple{REG_SZ, RegistryData(qs("Nester's Funky Bowling")), "Nester's Funky Bowling"},
          std::tuple{REG_DWORD, RegistryData(int32_t(-42)), "-42"},
          std::tuple{REG_BINARY, RegistryData(QByteArray("VB")), "VB"}}) {
        cRegistry reg = failingRegistry("Tamaro.VbRom", "Title");
        reg.setValueType(type);
        const auto error = raisedBy([&] { reg.setValue(value); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->number(), -2147194455);
        EXPECT_EQ(error->source(), qs("test_registry.cRegistry"));
        EXPECT_EQ(error->description(), qs("Failed to set registry value Key: '-2147483648',Section: "
                                           "'Tamaro.VbRom',Key: 'Title' to value: '")
                                            + qs(shown) + QLatin1Char('\''));
    }
}

TEST_F(FailingStoreTest, RefusedValueDeletionNamesTheValue)
{
    m_failing->fault = [](const std::string &name, uint32_t) {
        return name == "deleteValue" ? RegResult::AccessDenied : FailingStore::Pass;
    };
    // A refused deleteValue raises its own number, and the description names the root, the section
    // and the value.
    const auto error = raisedBy([&] { failingRegistry("Tamaro.VbRom", "b").DeleteValue(); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), 26001);
    EXPECT_EQ(error->description(),
              qs("Failed to delete registry Key: '-2147483648',Section: 'Tamaro.VbRom',Key: 'b"));
}

TEST_F(FailingStoreTest, FailureWhileListingSubkeysRaisesItsDescription)
{
    // The fault fires on the second step, whatever the inner store would have answered there.
    m_failing->fault = [](const std::string &name, uint32_t index) -> int32_t {
        if (name == "enumKey" && index == 1)
            throw std::runtime_error("out of memory");
        return FailingStore::Pass;
    };
    QStringList names;
    int32_t count = 0;
    const auto error = raisedBy([&] { failingRegistry().EnumerateSections(names, count); });
    ASSERT_TRUE(error);
    // An exception that is not a cRegistryError is turned into a cRegistryError carrying the
    // exception's message as its description.
    EXPECT_EQ(error->number(), -2147194454);
    EXPECT_EQ(error->source(), qs("test_registry.cRegistry"));
    EXPECT_EQ(error->description(), qs("out of memory"));
}

TEST_F(FailingStoreTest, FailingEnumerationStepEndsTheList)
{
    // A refused third step ends the enumeration as the end of the list would, without raising; the
    // two names read before it are kept and counted.
    m_failing->fault = [](const std::string &name, uint32_t index) {
        return name == "enumValue" && index == 2 ? RegResult::InvalidData : FailingStore::Pass;
    };
    QStringList names;
    int32_t count = 0;
    EXPECT_TRUE(failingRegistry().EnumerateValues(names, count));
    EXPECT_EQ(names, (QStringList{qs("a"), qs("b")}));
    EXPECT_EQ(count, 2);
}

TEST_F(FailingStoreTest, ValueChangingBetweenSizeAndReadIsReadAgain)
{
    int dataReads = 0;
    // During the first data read, value a is re-seeded with a longer string after the size step
    // saw the shorter one, and the call is let through; two data reads in all show the class asked
    // again.
    m_failing->fault = [&](const std::string &name, uint32_t) {
        if (name != "queryValueData")
            return FailingStore::Pass;
        // The first time the value has grown since its size was asked for.
        if (++dataReads == 1) {
            // This write goes through the real store, so it is neither faulted nor tracked.
            seed(HKEY_CLASSES_ROOT, "Tamaro.VbRom", "a", REG_SZ, sz("a longer value"));
            return FailingStore::Pass;
        }
        return FailingStore::Pass;
    };
    cRegistry reg = failingRegistry();
    EXPECT_EQ(reg.Value(), RegistryData(qs("a longer value")));
    EXPECT_EQ(dataReads, 2);

    // A value gone between the two steps gives Default, and ValueType stays.
    m_failing->fault = [](const std::string &name, uint32_t) {
        return name == "queryValueData" ? RegResult::FileNotFound : FailingStore::Pass;
    };
    // A type unlike the stored REG_SZ, so it would show if the failed read reset ValueType.
    reg.setValueType(REG_BINARY);
    // Default is an integer here, so the returned value is plainly Default and not the stored
    // text.
    reg.setDefault(int32_t(0));
    EXPECT_EQ(reg.Value(), RegistryData(int32_t(0)));
    EXPECT_EQ(reg.ValueType(), REG_BINARY);
}

TEST_F(FailingStoreTest, KeysAreOpenedWithTheRightsEachOperationNeeds)
{
    // Each use opens exactly one key. Reads use openKey with just the right they need, while
    // writes use createKey and DeleteValue uses openKey, all three with access 0x3F.
    const std::vector<std::tuple<const char *, std::function<void(cRegistry &)>, const char *, uint32_t>> cases = {
        {"KeyExists", [](cRegistry &reg) { reg.KeyExists(); }, "openKey", KEY_QUERY_VALUE},
        {"Value", [](cRegistry &reg) { reg.Value(); }, "openKey", KEY_QUERY_VALUE},
        {"EnumerateValues", [](cRegistry &reg) { QStringList n; int32_t c; reg.EnumerateValues(n, c); }, "openKey",
         KEY_QUERY_VALUE},
        {"EnumerateSections", [](cRegistry &reg) { QStringList n; int32_t c; reg.EnumerateSections(n, c); },
         "openKey", KEY_ENUMERATE_SUB_KEYS},
        {"setValue", [](cRegistry &reg) { reg.setValueType(REG_SZ); reg.setValue(qs("x")); }, "createKey", 0x3F},
        {"CreateKey", [](cRegistry &reg) { reg.CreateKey(); }, "createKey", 0x3F},
        {"DeleteValue", [](cRegistry &reg) { reg.DeleteValue(); }, "openKey", 0x3F},
    };
    for (const auto &[use, action, operation, access] : cases) {
        SCOPED_TRACE(use);
        // The log is cleared per case; building the object below opens no key.
        m_failing->opened.clear();
        cRegistry reg = failingRegistry();
        action(reg);
        EXPECT_EQ(m_failing->opened, (std::vector<std::pair<std::string, uint32_t>>{{operation, access}}));
    }
}

// Only the fourth setValue is refused. The error names the class description below
// SOFTWARE\Classes, so that fourth write went to the HKEY_LOCAL_MACHINE side.
TEST_F(FailingStoreTest, RegistrationStopsAtTheFirstRefusedWrite)
{
    int sets = 0;
    m_failing->fault = [&](const std::string &name, uint32_t) {
        // sets counts every setValue, so exactly the fourth one is refused.
        return name == "setValue" && ++sets == 4 ? RegResult::AccessDenied : FailingStore::Pass;
    };
    cRegistry reg(m_failing);
    const auto error = raisedBy([&] {
        reg.CreateEXEAssociation(qs("/usr/bin/vbtool"), qs("VbTool.Rom"), qs("ROM"), qs("vb"), {}, false, {}, false,
                                 {}, false, {}, -1);
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), -2147194455);
    EXPECT_EQ(error->description(), qs("Failed to set registry value Key: '-2147483646',Section: "
                                       "'SOFTWARE\\Classes\\VbTool.Rom',Key: '' to value: 'ROM'"));
    // The extension under both roots and the class under the first stay; nothing after.
    EXPECT_TRUE(stored(HKEY_CLASSES_ROOT, ".vb", ""));
    EXPECT_TRUE(stored(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\.vb", ""));
    EXPECT_TRUE(stored(HKEY_CLASSES_ROOT, "VbTool.Rom", ""));
    EXPECT_FALSE(stored(HKEY_CLASSES_ROOT, "VbTool.Rom\\shell\\open", ""));
}

// Every setValue below HKEY_LOCAL_MACHINE is refused, so the first failure is the first verb's
// caption there. Both verbs still land under HKEY_CLASSES_ROOT and the object ends on the last
// command key, showing that the class keeps going after a refused write and reports the first
// error.
TEST_F(FailingStoreTest, AdditionalVerbsAreAllTriedAndTheFirstFailureReported)
{
    // Writes below HKEY_LOCAL_MACHINE are refused, as they are to a user without rights there.
    uint32_t root = 0;
    cRegistry reg(m_failing);
    m_failing->fault = [&](const std::string &name, uint32_t) {
        // The store sees only handles, so the root is read from the object's class key each time a
        // key is created.
        if (name == "createKey")
            root = static_cast<uint32_t>(reg.ClassKey());
        return name == "setValue" && root == HKEY_LOCAL_MACHINE ? RegResult::AccessDenied : FailingStore::Pass;
    };
    reg.setClassKey(HKEY_CLASSES_ROOT);
    const auto error = raisedBy([&] {
        reg.CreateAdditionalEXEAssociations(qs("Tamaro.VbRom"), {qs("check"), qs("&Check"), qs("vbtool /c \"%1\""),
                                                                 qs("flip"), qs("&Flip"), qs("vbtool /f \"%1\"")});
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->number(), -2147194455);
    EXPECT_EQ(error->description(), qs("Failed to set registry value Key: '-2147483646',Section: "
                                       "'SOFTWARE\\Classes\\Tamaro.VbRom\\shell\\check',Key: '' to value: '&Check'"));
    for (const char *key : {"Tamaro.VbRom\\shell\\check", "Tamaro.VbRom\\shell\\check\\command",
                            "Tamaro.VbRom\\shell\\flip", "Tamaro.VbRom\\shell\\flip\\command"})
        EXPECT_TRUE(stored(HKEY_CLASSES_ROOT, key, "")) << key;
    EXPECT_EQ(reg.SectionKey(), qs("Tamaro.VbRom\\shell\\flip\\command"));
}

} // namespace
