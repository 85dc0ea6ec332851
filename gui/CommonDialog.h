// The main window's file dialog (dlgTamaro): the filter, the starting folder and
// the file name stay set between uses, as the Open and Save As commands rely on;
// a cancelled dialog leaves the name it started with, so the next one starts
// where the user was.
#ifndef COMMONDIALOG_H
#define COMMONDIALOG_H

#include <QString>

class QWidget;
class WindowDialogs;

class CommonDialog
{
public:
    // Both must outlive the dialog.
    CommonDialog(WindowDialogs &dialogs, QWidget *parent);

    // Show the Open or the Save dialog. Returns true with FileName the chosen
    // path, or false when the user cancelled, FileName then as it was.
    bool ShowOpen();
    bool ShowSave();

    // Qt's filter form: "Name (*.ext);;Other (*.*)", the first choice in effect.
    QString Filter;
    QString InitDir;
    QString FileName;

private:
    WindowDialogs &m_dialogs;
    QWidget *m_parent;
};

#endif
