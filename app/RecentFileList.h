// The recent-files list and the settings it lives beside.
#ifndef RECENTFILELIST_H
#define RECENTFILELIST_H

#include <QString>

#include <array>
#include <cstdint>

class QSettings;

// The ten entries of the Recent Files submenu, as the list drives them.
class RecentMenu
{
public:
    virtual ~RecentMenu() = default;
    // The "&Recent Files" submenu and the separator after it (mnuFileSep3) together.
    virtual void setSubmenuVisible(bool visible) = 0;
    virtual void setItemCaption(int index, const QString &caption) = 0;
    virtual void setItemVisible(int index, bool visible) = 0;
};

class RecentFileList
{
public:
    static constexpr int SlotCount = 10;

    // The store is the caller's (the program passes its per-user settings, tests a
    // file in a temporary folder); it must outlive the list.
    explicit RecentFileList(QSettings &store);

    void setMenu(RecentMenu *menu) { m_menu = menu; }

    void GetRegistry();
    void ShowRecentFiles();
    void SaveRecentFiles();
    void AddRecentFile(const QString &path);
    void ForgetRecentFile(const QString &path);

    // The folder the file dialogs start in.
    QString BaseDirectory;
    // How many entries are kept and shown, 0 to 10.
    int16_t RecentCount = 4;
    // Slot 0 the most recent; paths in menu form ("&" doubled); empty when unused.
    std::array<QString, SlotCount> RecentFiles;

private:
    QSettings &m_store;
    RecentMenu *m_menu = nullptr;
};

#endif
