// The one seam through which the main window (and the windows it opens) asks the
// user something: message boxes, the Open and Save file dialogs and the folder
// chooser.
//
// The program uses QtWindowDialogs; tests hand in a scripted implementation that
// records every request and answers from a queue, so they read exactly what a
// user would see.
#ifndef WINDOWDIALOGS_H
#define WINDOWDIALOGS_H

#include <QMessageBox>
#include <QString>

class QWidget;

class WindowDialogs
{
public:
    virtual ~WindowDialogs() = default;

    // A modal message box. Lines in text are broken by single carriage returns
    // ("\r"), as the program writes its messages; the box shows each as a line
    // break. Returns the button the user pressed; closing the box without a
    // button (Escape, the title bar's close button) counts as Cancel when the
    // box has one, else as No when it has one, else as the default button.
    virtual QMessageBox::StandardButton message(QWidget *parent, const QString &text, const QString &title,
                                                QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) = 0;

    // The Open dialog. filter is in Qt's form ("Name (*.ext);;Other (*.*)"), the
    // first choice in effect; the dialog starts in initialDir with fileName in its
    // name box (an absolute fileName names its own folder). The user may type the
    // name of a file that does not exist. Returns the chosen path, or an empty
    // text when the user cancelled.
    virtual QString openFileName(QWidget *parent, const QString &filter, const QString &initialDir,
                                 const QString &fileName) = 0;

    // The Save dialog, with the same arguments. It adds no extension and does not
    // ask about replacing an existing file: the caller asks. Returns the chosen
    // path, or an empty text when the user cancelled; selectedFilter (when
    // given) receives the filter's choice in effect, as filter spells it.
    virtual QString saveFileName(QWidget *parent, const QString &filter, const QString &initialDir,
                                 const QString &fileName, QString *selectedFilter = nullptr) = 0;

    // The folder chooser, with title as its caption, starting in initialDir.
    // Only existing folders can be chosen. Returns the chosen folder, or an
    // empty text when the user cancelled.
    virtual QString folderName(QWidget *parent, const QString &title, const QString &initialDir) = 0;
};

#endif
