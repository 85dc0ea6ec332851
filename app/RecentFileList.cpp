// Placeholder: the real implementation replaces this file.
#include "RecentFileList.h"

#include <QDir>
#include <QSettings>

RecentFileList::RecentFileList(QSettings &store)
    : m_store(store)
{
}

void RecentFileList::GetRegistry()
{
    // The file dialogs start in the user's home folder.
    BaseDirectory = QDir::homePath();
}

void RecentFileList::ShowRecentFiles()
{
    // Without a menu from setMenu there is nothing to hide; with one, the submenu and its
    // separator are hidden.
    if (m_menu)
        m_menu->setSubmenuVisible(false);
}

void RecentFileList::SaveRecentFiles() {}
void RecentFileList::AddRecentFile(const QString &) {}
void RecentFileList::ForgetRecentFile(const QString &) {}
