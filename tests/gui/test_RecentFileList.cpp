/*
 * Checks RecentFileList against a real INI file in a temporary folder. start() follows the
 * program's start-up: GetRegistry reads the store, ShowRecentFiles shows the list, and each
 * changed signal is recorded by RecordingMenu. stored() reads the slots back with a second
 * QSettings. Going by the tests, the list holds SlotCount (ten) slots and keeps only the first
 * RecentCount of them. It writes every slot on each change, and it holds each path with its
 * ampersands doubled for the menu while the store keeps the plain path.
 */
#include "RecentFileList.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Records what the list shows, as the main window's real submenu would.
class RecordingMenu
{
public:
    // Copies the whole Menu, so shownCaptions reflects only the latest changed signal.
    void show(const RecentFileList::Menu &menu)
    {
        submenuVisible = menu.submenuVisible;
        captions = menu.captions;
        itemVisible = menu.itemVisible;
    }

    // The captions of the items a user can see, top to bottom; none while the submenu is hidden.
    QStringList shownCaptions() const
    {
        QStringList shown;
        // A hidden submenu shows nothing, whatever the item flags say.
        if (!submenuVisible)
            return shown;
        for (int i = 0; i < RecentFileList::SlotCount; ++i) {
            if (itemVisible[i])
                shown << captions[i];
        }
        return shown;
    }

    // Starts true, so a test that finds it false knows a recorded menu hid the submenu.
    bool submenuVisible = true;
    std::array<QString, RecentFileList::SlotCount> captions;
    // The {} sets every flag to false.
    std::array<bool, RecentFileList::SlotCount> itemVisible{};
};

// Slot keys are numbered from 1, so key(1) is the top entry.
QString key(int n)
{
    return QStringLiteral("Recent ROM #") + QString::number(n);
}

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

class RecentFileListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("settings.ini"));
    }

    // Writes settings into the store file before the list reads it; a missing value is left out.
    void prepareStore(std::optional<QString> count, std::initializer_list<const char *> entries,
                      std::optional<QString> base = std::nullopt)
    {
        // The local QSettings writes to the file when it is destroyed at the end of this function,
        // before start() opens the store.
        QSettings store(path, QSettings::IniFormat);
        store.beginGroup(QStringLiteral("Settings"));
        // nullopt leaves the key out entirely. An empty QString writes an empty value, and the
        // count table checks both cases.
        if (count)
            store.setValue(QStringLiteral("Recent ROMs Number"), *count);
        if (base)
            store.setValue(QStringLiteral("Base Directory"), *base);
        int n = 1;
        for (const char *slot : entries)
            store.setValue(key(n++), q(slot));
    }

    // Back to no list and no store file, for the next case of a table.
    void reset()
    {
        // The list goes before the store it was built on, so it never outlives its settings.
        // Removing the file gives the next case an empty store.
        list.reset();
        store.reset();
        QFile::remove(path);
        menu = RecordingMenu();
    }

    // Start-up as the program does it: read the settings, then show the list.
    RecentFileList &start()
    {
        // Drops the old list before replacing the store it was built on.
        list.reset();
        store = std::make_unique<QSettings>(path, QSettings::IniFormat);
        list = std::make_unique<RecentFileList>(*store);
        // Connected before GetRegistry and ShowRecentFiles, so the menu shown at start-up is
        // recorded too.
        QObject::connect(list.get(), &RecentFileList::changed, [this] { menu.show(list->menu()); });
        list->GetRegistry();
        list->ShowRecentFiles();
        return *list;
    }

    // What the store file holds now for "Recent ROM #1" .. "#10", read by a second reader;
    // a key that is not there at all reads as "<absent>".
    QStringList stored() const
    {
        QSettings reader(path, QSettings::IniFormat);
        reader.beginGroup(QStringLiteral("Settings"));
        QStringList values;
        for (int n = 1; n <= RecentFileList::SlotCount; ++n)
            values << (reader.contains(key(n)) ? reader.value(key(n)).toString() : QStringLiteral("<absent>"));
        return values;
    }

    // These are the in-memory entries, in menu form with ampersands doubled.
    QStringList entries() const { return QStringList(list->RecentFiles.begin(), list->RecentFiles.end()); }

    // Ten entries: the given ones, then empty ones.
    static QStringList ten(std::initializer_list<const char *> first)
    {
        QStringList values;
        for (const char *value : first)
            values << q(value);
        // Pads with empty strings, the way unused slots are held and stored.
        while (values.size() < RecentFileList::SlotCount)
            values << QString();
        return values;
    }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<RecentFileList> list;
    RecordingMenu menu;
};

TEST_F(RecentFileListTest, FirstRunWithEmptyStore)
{
    RecentFileList &l = start();
    // With no stored base folder the home folder is used, and the count defaults to 4.
    EXPECT_EQ(l.BaseDirectory, QDir::homePath());
    EXPECT_EQ(l.RecentCount, 4);
    EXPECT_EQ(entries(), ten({}));
    EXPECT_FALSE(menu.submenuVisible);
    // The ten slots are written as empty texts; the other two settings are never written.
    EXPECT_EQ(stored(), ten({}));
    QSettings reader(path, QSettings::IniFormat);
    // All ten keys are slots; the base folder and count are only read here, never written.
    EXPECT_EQ(reader.allKeys().size(), 10);
    EXPECT_FALSE(reader.contains(QStringLiteral("Settings/Base Directory")));
    EXPECT_FALSE(reader.contains(QStringLiteral("Settings/Recent ROMs Number")));
}

TEST_F(RecentFileListTest, StartUpShowsTheKeptSlotsAndDropsTheRest)
{
    // The count is 4, so of the six entries, slots 5 and 6 are dropped. The empty slot 3 still
    // uses up one of the four, and "::no path at all::" shows that paths are not checked.
    prepareStore(QStringLiteral("4"), {"/roms/a.vb", "/roms/R&D.vb", "", "::no path at all::", "/roms/e.vb", "/roms/f.vb"},
                 QStringLiteral("/home/user/roms"));
    RecentFileList &l = start();
    EXPECT_EQ(l.BaseDirectory, QStringLiteral("/home/user/roms"));
    EXPECT_EQ(entries(), ten({"/roms/a.vb", "/roms/R&&D.vb", "", "::no path at all::"}));
    // An empty slot hides its own item only.
    EXPECT_EQ(menu.shownCaptions(), QStringList({q("&0 /roms/a.vb"), q("&1 /roms/R&&D.vb"), q("&3 ::no path at all::")}));
    EXPECT_EQ(stored(), ten({"/roms/a.vb", "/roms/R&D.vb", "", "::no path at all::"}));
}

TEST_F(RecentFileListTest, EmptyFirstSlotHidesTheSubmenu)
{
    // An empty first slot hides the whole submenu, though slot 2 holds a path that stays in the
    // store.
    prepareStore(std::nullopt, {"", "/roms/b.vb"});
    start();
    EXPECT_FALSE(menu.submenuVisible);
    EXPECT_EQ(stored(), ten({"", "/roms/b.vb"}));
}

TEST_F(RecentFileListTest, StoredCountIsReadAsAWholeNumberWithinTheSlots)
{
    // Surrounding spaces, a leading '+' and leading zeros are accepted. Values above 10 clamp to
    // 10, even past 64-bit range, and negatives clamp to 0. Text that is not a whole decimal
    // number falls back to 4: for example "4.5" gives the default, not a rounded 4.
    const std::pair<std::optional<QString>, int> cases[] = {
        {std::nullopt, 4},
        {QStringLiteral("0"), 0}, {QStringLiteral("1"), 1}, {QStringLiteral("10"), 10},
        {QStringLiteral(" 7 "), 7}, {QStringLiteral("+3"), 3}, {QStringLiteral("007"), 7},
        {QStringLiteral("11"), 10}, {QStringLiteral("32768"), 10}, {QStringLiteral("99999999999999999999"), 10},
        {QStringLiteral("-1"), 0}, {QStringLiteral("-40000"), 0},
        {QString(), 4}, {QStringLiteral("abc"), 4}, {QStringLiteral("4.5"), 4}, {QStringLiteral("3x"), 4},
        {QStringLiteral("0x5"), 4}, {QStringLiteral("-"), 4}, {QStringLiteral("1 2"), 4},
    };
    for (const auto &[text, expected] : cases) {
        // A fresh store for each case, so one case's file never reaches the next.
        reset();
        prepareStore(text, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
        start();
        const QString shown = text ? *text : QStringLiteral("<absent>");
        EXPECT_EQ(list->RecentCount, expected) << shown.toStdString();
        // Exactly the kept slots stay, in the menu and in the store.
        QStringList kept = ten({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}).mid(0, expected);
        while (kept.size() < RecentFileList::SlotCount)
            kept << QString();
        EXPECT_EQ(stored(), kept) << shown.toStdString();
        // All ten stored slots hold text, so the number shown equals the number kept.
        EXPECT_EQ(menu.shownCaptions().size(), expected) << shown.toStdString();
    }
}

TEST_F(RecentFileListTest, PathsWithAmpersandsKeepOneInTheStoreAndTwoInTheMenu)
{
    RecentFileList &l = start();
    l.AddRecentFile(q("/roms/Tom & Jerry.vb"));
    l.AddRecentFile(q("/roms/a&&b.vb"));
    // New entries go on top, and each '&' is doubled: "a&&b" becomes "a&&&&b".
    EXPECT_EQ(entries(), ten({"/roms/a&&&&b.vb", "/roms/Tom && Jerry.vb"}));
    EXPECT_EQ(menu.shownCaptions(), QStringList({q("&0 /roms/a&&&&b.vb"), q("&1 /roms/Tom && Jerry.vb")}));
    EXPECT_EQ(stored(), ten({"/roms/a&&b.vb", "/roms/Tom & Jerry.vb"}));
    // Choosing an item turns its slot back into the path that was opened.
    EXPECT_EQ(RecentFileList::toPlainForm(l.RecentFiles[1]), q("/roms/Tom & Jerry.vb"));
    EXPECT_EQ(RecentFileList::toPlainForm(l.RecentFiles[0]), q("/roms/a&&b.vb"));

    // The same path added again is found in menu form, not added twice.
    l.AddRecentFile(q("/roms/Tom & Jerry.vb"));
    EXPECT_EQ(stored(), ten({"/roms/Tom & Jerry.vb", "/roms/a&&b.vb"}));
}

TEST_F(RecentFileListTest, AddingMovesEntriesDown)
{
    struct Case {
        const char *name;
        const char *count;
        std::initializer_list<const char *> before;
        const char *added;
        std::initializer_list<const char *> after;
    };
    // Matching is case-sensitive. When a path appears twice, the higher-numbered slot is the one
    // matched: adding "a" to a,b,a,c takes "a" out of slot 3 and puts it on top, giving a,a,b,c. A
    // new entry on a full kept list pushes the last kept slot off.
    const Case cases[] = {
        {"new entry on top", "4", {"a", "b"}, "c", {"c", "a", "b"}},
        {"from slot 2 to the top", "4", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
        {"the top entry again", "4", {"a", "b", "c"}, "a", {"a", "b", "c"}},
        {"the last kept entry", "4", {"a", "b", "c", "d"}, "d", {"d", "a", "b", "c"}},
        {"a fifth entry drops the oldest", "4", {"a", "b", "c", "d"}, "e", {"e", "a", "b", "c"}},
        {"letter case makes a new entry", "4", {"/r/a.vb", "b"}, "/R/a.vb", {"/R/a.vb", "/r/a.vb", "b"}},
        {"the highest duplicate is moved", "4", {"a", "b", "a", "c"}, "a", {"a", "a", "b", "c"}},
        {"one kept entry", "1", {"a"}, "b", {"b"}},
        {"ten kept entries", "10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "11",
         {"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"from slot 9 of ten", "10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "10",
         {"10", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
    };
    for (const Case &c : cases) {
        reset();
        prepareStore(q(c.count), c.before);
        start().AddRecentFile(q(c.added));
        EXPECT_EQ(entries(), ten(c.after)) << c.name;
        EXPECT_EQ(stored(), ten(c.after)) << c.name;
        QStringList captions;
        int n = 0;
        // The expected captions are numbered from 0 in the order of after, for example "&0 c", "&1
        // a".
        for (const char *entry : c.after)
            captions << QStringLiteral("&%1 ").arg(n++) + q(entry);
        EXPECT_EQ(menu.shownCaptions(), captions) << c.name;
    }
}

TEST_F(RecentFileListTest, ForgettingClosesTheGap)
{
    struct Case {
        const char *name;
        const char *count;
        std::initializer_list<const char *> before;
        const char *forgotten;
        std::initializer_list<const char *> after;
    };
    // A path that is missing or differs in letter case changes nothing. A plain path with '&'
    // still finds its doubled entry, and duplicates lose the higher-numbered copy.
    const Case cases[] = {
        {"from the middle", "4", {"a", "b", "c", "d"}, "b", {"a", "c", "d"}},
        {"the top entry", "4", {"a", "b", "c"}, "a", {"b", "c"}},
        {"the last kept entry", "4", {"a", "b", "c", "d"}, "d", {"a", "b", "c"}},
        {"not in the list", "4", {"a", "b"}, "z", {"a", "b"}},
        {"letter case differs", "4", {"/r/a.vb"}, "/R/a.vb", {"/r/a.vb"}},
        {"the highest duplicate goes", "4", {"a", "b", "a", "c"}, "a", {"a", "b", "c"}},
        {"with an ampersand", "4", {"x", "R&D.vb"}, "R&D.vb", {"x"}},
        {"from ten", "10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "1",
         {"2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case &c : cases) {
        reset();
        prepareStore(q(c.count), c.before);
        start().ForgetRecentFile(q(c.forgotten));
        EXPECT_EQ(entries(), ten(c.after)) << c.name;
        EXPECT_EQ(stored(), ten(c.after)) << c.name;
        // Every entry left after a removal is shown, so removal leaves no hidden gap.
        EXPECT_EQ(menu.shownCaptions().size(), int(c.after.size())) << c.name;
    }

    // Forgetting the only entry hides the submenu.
    reset();
    prepareStore(std::nullopt, {"a"});
    start().ForgetRecentFile(q("a"));
    EXPECT_FALSE(menu.submenuVisible);
    EXPECT_EQ(stored(), ten({}));
}

TEST_F(RecentFileListTest, CountZeroKeepsNothing)
{
    // With a count of 0, the two stored slots are cleared at start-up, and added paths are neither
    // shown nor stored.
    prepareStore(QStringLiteral("0"), {"a", "b"});
    RecentFileList &l = start();
    EXPECT_FALSE(menu.submenuVisible);
    EXPECT_EQ(stored(), ten({}));
    l.AddRecentFile(q("c"));
    EXPECT_FALSE(menu.submenuVisible);
    EXPECT_EQ(entries(), ten({}));
    EXPECT_EQ(stored(), ten({}));
    l.ForgetRecentFile(q("c"));
    EXPECT_EQ(stored(), ten({}));
}

TEST_F(RecentFileListTest, CountSetOutsideTheSlotsByTheCallerStaysWithinThem)
{
    prepareStore(std::nullopt, {"a", "b"});
    RecentFileList &l = start();
    // RecentCount is a public field that callers can set. 500 acts as 10 here: "c" is added and
    // "a" forgotten while "b" stays.
    l.RecentCount = 500;
    l.AddRecentFile(q("c"));
    l.ForgetRecentFile(q("a"));
    EXPECT_EQ(stored(), ten({"c", "b"}));
    // -3 acts as 0, so the next write clears "c" and "b" as well, and "d" is never kept.
    l.RecentCount = -3;
    l.AddRecentFile(q("d"));
    l.ForgetRecentFile(q("d"));
    EXPECT_EQ(stored(), ten({}));
    EXPECT_FALSE(menu.submenuVisible);
}

TEST_F(RecentFileListTest, WorksWithoutAMenu)
{
    prepareStore(std::nullopt, {"a"});
    QSettings settings(path, QSettings::IniFormat);
    // Without connecting changed no menu is shown, yet the list still reads and writes the store.
    RecentFileList l(settings);
    l.GetRegistry();
    l.ShowRecentFiles();
    l.AddRecentFile(q("b"));
    EXPECT_EQ(stored(), ten({"b", "a"}));
}

TEST_F(RecentFileListTest, EachChangeReachesTheFileAtOnce)
{
    RecentFileList &l = start();
    // Reads the file's raw bytes instead of going through QSettings, so each change must already
    // be on disk after the call.
    const auto onDisk = [this] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    l.AddRecentFile(q("/roms/first.vb"));
    EXPECT_TRUE(onDisk().contains("/roms/first.vb"));
    l.ForgetRecentFile(q("/roms/first.vb"));
    EXPECT_FALSE(onDisk().contains("/roms/first.vb"));
}

TEST(RecentFileListUserStore, LivesUnderTheUsersConfigurationFolder)
{
    // openUserStore uses the user scope, with the same name for organization and application.
    const auto store = RecentFileList::openUserStore();
    EXPECT_EQ(store->organizationName(), QStringLiteral("Tamaro Utils"));
    EXPECT_EQ(store->applicationName(), QStringLiteral("Tamaro Utils"));
    EXPECT_EQ(store->scope(), QSettings::UserScope);
#ifndef Q_OS_WIN
    // Off Windows, the file sits under XDG_CONFIG_HOME, or ~/.config when that variable is unset.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    EXPECT_EQ(store->fileName(), config + QStringLiteral("/Tamaro Utils/Tamaro Utils.conf"));
#endif
}

} // namespace
