/*
 * Builds the File and Help menus from named actions with shortcuts, and makes the Recent Files
 * submenu's fixed set of items once. Each item reports its own index through recentChosen.
 * Afterwards showRecentFiles changes only those items' captions and visibility, and
 * setImageCommandsEnabled switches on or off the commands that need an image.
 */
#include "MainMenuBar.h"

#include <QAction>
#include <QMenu>

namespace {

// The default empty key sequence leaves the action without a shortcut.
QAction *makeAction(QMenu *menu, const char *name, const QString &text, const QKeySequence &shortcut = {})
{
    QAction *action = menu->addAction(text);
    // The name is read as Latin-1, so callers pass plain ASCII literals matching the member's
    // name.
    action->setObjectName(QLatin1StringView(name));
    action->setShortcut(shortcut);
    return action;
}

QAction *makeSeparator(QMenu *menu, const char *name)
{
    QAction *separator = menu->addSeparator();
    separator->setObjectName(QLatin1StringView(name));
    return separator;
}

} // namespace

MainMenuBar::MainMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    mnuFile = addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileOpen = makeAction(mnuFile, "mnuFileOpen", QStringLiteral("&Open ROM..."),
                             QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileOpenFolder = makeAction(mnuFile, "mnuFileOpenFolder", QStringLiteral("Open &Folder..."),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    mnuFileApplyPatch = makeAction(mnuFile, "mnuFileApplyPatch", QStringLiteral("Apply &Patch..."));
    mnuFileCreatePatch = makeAction(mnuFile, "mnuFileCreatePatch", QStringLiteral("Crea&te Patch..."));
    mnuFileClose = makeAction(mnuFile, "mnuFileClose", QStringLiteral("&Close ROM"));
    mnuFileSep1 = makeSeparator(mnuFile, "mnuFileSep1");
    mnuFileSave = makeAction(mnuFile, "mnuFileSave", QStringLiteral("&Save ROM"), QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = makeAction(mnuFile, "mnuFileSaveAs", QStringLiteral("Save ROM &As..."),
                               QKeySequence(Qt::CTRL | Qt::Key_A));
    // "R" is the Recent Files submenu's access key; Ctrl+R is no other item's.
    mnuFileRun = makeAction(mnuFile, "mnuFileRun", QStringLiteral("Run in &Emulator"), QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuFileSep2 = makeSeparator(mnuFile, "mnuFileSep2");

    mnuFileRecent = mnuFile->addMenu(QStringLiteral("&Recent Files"));
    mnuFileRecent->setObjectName(QStringLiteral("mnuFileRecent"));
    // The submenu and the action that shows it in File are separate objects, and both get the
    // name.
    mnuFileRecent->menuAction()->setObjectName(QStringLiteral("mnuFileRecent"));
    // All SlotCount items exist from the start; showing the list only changes their text and
    // visibility, never adds or removes actions.
    for (int n = 0; n < RecentFileList::SlotCount; ++n) {
        const QByteArray name = "mnuFileRecent" + QByteArray::number(n);
        // For n = 3 the action is named "mnuFileRecent3", with caption "&3" and access key 3,
        // until showRecentFiles sets its caption.
        mnuFileRecentItem[n] = makeAction(mnuFileRecent, name.constData(), QLatin1Char('&') + QString::number(n));
        // n is captured by value, so each item emits its own index rather than the loop's last
        // value.
        connect(mnuFileRecentItem[n], &QAction::triggered, this, [this, n] { emit recentChosen(n); });
    }
    mnuFileSep3 = makeSeparator(mnuFile, "mnuFileSep3");
    mnuFileExit = makeAction(mnuFile, "mnuFileExit", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q));

    mnuHelp = addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpHelp = makeAction(mnuHelp, "mnuHelpHelp", QStringLiteral("Tamaro Header &Help..."),
                             QKeySequence(Qt::Key_F1));
    mnuHelpSep1 = makeSeparator(mnuHelp, "mnuHelpSep1");
    mnuHelpAbout = makeAction(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Tamaro Header..."),
                              QKeySequence(Qt::CTRL | Qt::Key_F1));
}

void MainMenuBar::showRecentFiles(const RecentFileList::Menu &menu)
{
    // The separator after the submenu is shown and hidden with it, so a hidden submenu leaves no
    // stray line before Quit.
    mnuFileRecent->menuAction()->setVisible(menu.submenuVisible);
    mnuFileSep3->setVisible(menu.submenuVisible);
    for (int item = 0; item < RecentFileList::SlotCount; ++item) {
        // The captions and visibility come from the menu the list builds, one entry per slot, in
        // slot order.
        mnuFileRecentItem[item]->setText(menu.captions[item]);
        mnuFileRecentItem[item]->setVisible(menu.itemVisible[item]);
    }
}

void MainMenuBar::setImageCommandsEnabled(bool enabled, bool runnable)
{
    mnuFileApplyPatch->setEnabled(enabled);
    mnuFileCreatePatch->setEnabled(enabled);
    mnuFileClose->setEnabled(enabled);
    mnuFileSave->setEnabled(enabled);
    mnuFileSaveAs->setEnabled(enabled);
    // With enabled true and runnable false, every image command but Run in Emulator is on.
    mnuFileRun->setEnabled(enabled && runnable);
}

QList<QAction *> MainMenuBar::shortcutActions() const
{
    // Run in Emulator's Ctrl+R is not among these actions, nor are the patch commands, Close, or
    // the Recent Files items.
    return {mnuFileOpen, mnuFileOpenFolder, mnuFileSave, mnuFileSaveAs, mnuFileExit, mnuHelpHelp, mnuHelpAbout};
}
