// The recent-files list and the settings it lives beside.
#ifndef RECENTFILELIST_H
#define RECENTFILELIST_H

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QSettings;

// The settings of the main window: the base directory, how many recent files are
// kept, and the ten recent slots. They are read once (GetRegistry); the slots are
// written back to the store at every change, and only the slots are ever written.
//
// Store layout: group "Settings", keys "Base Directory", "Recent ROMs Number" and
// "Recent ROM #1" .. "Recent ROM #10", every value text. The store holds paths as
// they are; the slots hold them in menu form, with every "&" doubled.
//
// The list knows no menu: it emits changed() each time it is shown or changes,
// and a menu shows what menu() holds.
class RecentFileList : public QObject
{
    Q_OBJECT

public:
    static constexpr int SlotCount = 10;
    static constexpr int16_t DefaultRecentCount = 4;

    // The store is the caller's (the program passes its per-user settings, tests a
    // file in a temporary folder); it must outlive the list.
    explicit RecentFileList(QSettings &store, QObject *parent = nullptr);

    // The program's per-user settings store: organisation and application
    // "Tamaro Utils", in the platform's native format (on Linux the file
    // "Tamaro Utils/Tamaro Utils.conf" under the user's configuration folder).
    static std::unique_ptr<QSettings> openUserStore();

    // The base directory when the store has none: the user's home folder ("C:\" on Windows).
    static QString defaultBaseDirectory();

    // The ten items of the Recent Files submenu as the list has them shown.
    struct Menu
    {
        // The "&Recent Files" submenu and the separator after it together.
        bool submenuVisible = false;
        // "&N " and the slot's entry, for every item.
        std::array<QString, SlotCount> captions;
        std::array<bool, SlotCount> itemVisible{};
    };
    Menu menu() const;

    // Reads the settings. A "Recent ROMs Number" that is not a whole number gives 4;
    // one outside 0..10 is brought to the nearer end.
    void GetRegistry();
    // Empties the slots from RecentCount on, stores them and shows them
    // (emits changed).
    void ShowRecentFiles();
    // Stores the ten slots, as plain paths.
    void SaveRecentFiles();
    // Puts a plain path at the top of the list, stores and shows the list.
    void AddRecentFile(const QString &path);
    // Takes a plain path out of the list, stores and shows the list (also when absent).
    void ForgetRecentFile(const QString &path);

    // A stored path in menu form ("&" doubled) and back.
    static QString toMenuForm(const QString &path);
    static QString toPlainForm(const QString &entry);

    // The folder the file dialogs start in, as stored (start-up puts the default
    // one here for the run when it has gone).
    QString BaseDirectory;
    // The folder the file dialogs start in, looked up as they open:
    // BaseDirectory when it is a folder; the folder of the file it names, when
    // it names one; the default base directory when it names nothing (any more).
    QString dialogFolder() const;
    // How many entries are kept and shown, 0 to 10.
    int16_t RecentCount = DefaultRecentCount;
    // Slot 0 the most recent; paths in menu form ("&" doubled); empty when unused.
    std::array<QString, SlotCount> RecentFiles;

signals:
    // The slots were shown again (ShowRecentFiles): menu() tells what to show.
    void changed();

private:
    // RecentCount brought into 0..10, for indexing the slots.
    int keptCount() const;
    // The highest slot below keptCount() that holds entry exactly, or -1.
    int findSlot(const QString &entry) const;

    QSettings &m_store;
};

#endif
