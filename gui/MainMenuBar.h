// The main window's menu bar: File (open, patches, close, save, run, the
// Recent Files submenu, quit) and Help. It holds the actions; the window connects them to
// its commands, and the Recent Files items show what the recent list holds.
#ifndef MAINMENUBAR_H
#define MAINMENUBAR_H

#include "RecentFileList.h"

#include <QMenuBar>

class QAction;
class QMenu;

class MainMenuBar : public QMenuBar
{
    Q_OBJECT

public:
    explicit MainMenuBar(QWidget *parent = nullptr);

    // Shows the Recent Files submenu as the list holds it.
    void showRecentFiles(const RecentFileList::Menu &menu);
    // The commands that need an image, all on or off together but Run in
    // Emulator, which needs a file of its own.
    void setImageCommandsEnabled(bool enabled, bool runnable);

    // The actions whose shortcuts win over the keys of the window's boxes.
    QList<QAction *> shortcutActions() const;

    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileOpenFolder = nullptr;
    QAction *mnuFileApplyPatch = nullptr;
    QAction *mnuFileCreatePatch = nullptr;
    QAction *mnuFileClose = nullptr;
    QAction *mnuFileSep1 = nullptr;
    QAction *mnuFileSave = nullptr;
    QAction *mnuFileSaveAs = nullptr;
    QAction *mnuFileRun = nullptr;
    QAction *mnuFileSep2 = nullptr;
    QMenu *mnuFileRecent = nullptr;
    QAction *mnuFileRecentItem[RecentFileList::SlotCount] = {};
    QAction *mnuFileSep3 = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpHelp = nullptr;
    QAction *mnuHelpSep1 = nullptr;
    QAction *mnuHelpAbout = nullptr;

signals:
    // Item N of the Recent Files submenu (0 to 9) was chosen.
    void recentChosen(int index);
};

#endif
