/*
 * Keeps the recent-file slots, the kept count and the base directory in one QSettings group.
 * GetRegistry reads everything once, and after each change only the slots are written back. Slots
 * are held in menu form, with "&" doubled, and are turned into plain paths only while they are
 * stored. AddRecentFile and ForgetRecentFile reorder the slots, then save, empty the slots past
 * the kept count, save again and emit changed(), after which menu() gives the captions and
 * visibility a menu needs.
 */
#include "RecentFileList.h"

#include "Replace.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {

const QString organisationName = QStringLiteral("Tamaro Utils");
const QString applicationName = QStringLiteral("Tamaro Utils");
const QString recentGroup = QStringLiteral("Settings");
const QString baseDirectoryKey = QStringLiteral("Base Directory");
const QString recentCountKey = QStringLiteral("Recent ROMs Number");

// "Recent ROM #1" for slot 0 .. "Recent ROM #10" for slot 9.
QString slotKey(int slot)
{
    return QStringLiteral("Recent ROM #") + QString::number(slot + 1);
}

// The stored count as a number of slots: a whole number (blanks around it and a
// sign allowed, any number of digits) brought into 0..10; nothing for other text.
std::optional<int> parseRecentCount(const QString &stored)
{
    const QString text = stored.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    int value = 0;
    // Capping at 11 inside the loop keeps a long run of digits from overflowing and still ends
    // above 10: "+25" grows to 2, then 25 is capped to 11, and the result is 10. "-7" gives 0; "+"
    // and "4x" give nothing.
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9')
            return std::nullopt;
        // Anything past the last slot counts as the last slot; stop growing there.
        value = std::min(value * 10 + (unit - u'0'), RecentFileList::SlotCount + 1);
    }
    // A negative count keeps no entries.
    if (negative)
        return 0;
    return std::min(value, int(RecentFileList::SlotCount));
}

const QString menuAmpersand = QStringLiteral("&&");
const QString plainAmpersand = QStringLiteral("&");
const QString captionPrefix = QStringLiteral("&%1 ");

} // namespace

RecentFileList::RecentFileList(QSettings &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
}

std::unique_ptr<QSettings> RecentFileList::openUserStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       organisationName, applicationName);
}

QString RecentFileList::defaultBaseDirectory()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\");
#else
    return QDir::homePath();
#endif
}

QString RecentFileList::dialogFolder() const
{
    // An empty or vanished BaseDirectory names nothing, so the default is used; a path to a file
    // gives the folder that holds it.
    const QFileInfo base(BaseDirectory);
    if (base.isDir())
        return BaseDirectory;
    if (base.exists())
        return base.absolutePath();
    return defaultBaseDirectory();
}

QString RecentFileList::toMenuForm(const QString &path)
{
    // Doubling each "&" keeps the menu from taking it as a mnemonic marker: "R&D.vb" becomes
    // "R&&D.vb", and toPlainForm turns it back.
    return Replace(path, plainAmpersand, menuAmpersand, 1, 0x7FFFFFFF, ReplaceBinaryCompare);
}

QString RecentFileList::toPlainForm(const QString &entry)
{
    return Replace(entry, menuAmpersand, plainAmpersand, 1, 0x7FFFFFFF, ReplaceBinaryCompare);
}

int RecentFileList::keptCount() const
{
    // RecentCount is public and can hold any value, so every slot bound goes through this clamp.
    return std::clamp(int(RecentCount), 0, SlotCount);
}

int RecentFileList::findSlot(const QString &entry) const
{
    for (int slot = keptCount() - 1; slot >= 0; --slot) {
        if (RecentFiles[slot] == entry)
            return slot;
    }
    return -1;
}

void RecentFileList::GetRegistry()
{
    m_store.beginGroup(recentGroup);
    BaseDirectory = m_store.value(baseDirectoryKey, defaultBaseDirectory()).toString();
    const QVariant count = m_store.value(recentCountKey);
    // A missing key and text that is no whole number both give the default of 4.
    RecentCount = int16_t(count.isValid() ? parseRecentCount(count.toString()).value_or(DefaultRecentCount)
                                          : DefaultRecentCount);
    for (int slot = 0; slot < SlotCount; ++slot)
        RecentFiles[slot] = m_store.value(slotKey(slot), QString()).toString();
    m_store.endGroup();

    // The store holds plain paths; converting them after reading keeps every slot in menu form.
    for (QString &entry : RecentFiles)
        entry = toMenuForm(entry);
}

RecentFileList::Menu RecentFileList::menu() const
{
    const int kept = keptCount();
    Menu shown;
    for (int item = 0; item < SlotCount; ++item) {
        // Captions are built for all ten items, hidden ones too: slot 1 holding "a&&b" becomes "&1
        // a&&b".
        shown.captions[item] = captionPrefix.arg(item) + RecentFiles[item];
        // Item 0 stands or falls with the submenu; the others need a kept, filled slot.
        shown.itemVisible[item] = item == 0 || (item < kept && !RecentFiles[item].isEmpty());
    }
    // An empty slot 0 hides the whole submenu, whatever the later slots hold.
    shown.submenuVisible = kept > 0 && !RecentFiles[0].isEmpty();
    return shown;
}

void RecentFileList::ShowRecentFiles()
{
    // Slots past the kept count are emptied and then stored, so lowering RecentCount drops those
    // entries from the store as well.
    for (int slot = keptCount(); slot < SlotCount; ++slot)
        RecentFiles[slot].clear();
    SaveRecentFiles();
    emit changed();
}

void RecentFileList::SaveRecentFiles()
{
    // The slots are converted in place for the write and converted back after it, so they hold
    // plain paths only until this method returns.
    for (QString &entry : RecentFiles)
        entry = toPlainForm(entry);
    m_store.beginGroup(recentGroup);
    for (int slot = 0; slot < SlotCount; ++slot)
        m_store.setValue(slotKey(slot), RecentFiles[slot]);
    m_store.endGroup();
    // Written through at once: nothing is stored at exit.
    m_store.sync();
    for (QString &entry : RecentFiles)
        entry = toMenuForm(entry);
}

void RecentFileList::AddRecentFile(const QString &path)
{
    const QString entry = toMenuForm(path);
    const int found = findSlot(entry);
    // Everything above the old copy moves one place down over it; a new entry
    // pushes the whole list down and the last slot falls off.
    const int from = found >= 0 ? found : SlotCount - 1;
    for (int slot = from; slot > 0; --slot)
        RecentFiles[slot] = RecentFiles[slot - 1];
    RecentFiles[0] = entry;
    SaveRecentFiles();
    ShowRecentFiles();
}

void RecentFileList::ForgetRecentFile(const QString &path)
{
    const QString entry = toMenuForm(path);
    const int found = findSlot(entry);
    if (found >= 0) {
        const int kept = keptCount();
        // Later kept slots close the gap and the last kept slot is emptied; slots past the kept
        // count are left to ShowRecentFiles.
        for (int slot = found; slot < kept - 1; ++slot)
            RecentFiles[slot] = RecentFiles[slot + 1];
        RecentFiles[kept - 1].clear();
    }
    SaveRecentFiles();
    ShowRecentFiles();
}
