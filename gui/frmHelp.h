// The help window (F1) and the text of the About box (Ctrl+F1).
#ifndef FRMHELP_H
#define FRMHELP_H

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class frmHelp : public QDialog
{
    Q_OBJECT

public:
    explicit frmHelp(QWidget *parent = nullptr);

    // The 21 lines of help, each ended by "\r\n", the last one too.
    static QString HelpText();

    QPlainTextEdit *txtHelp = nullptr;
};

// The About box's six lines, separated by single "\r" characters. The main
// window shows it with the information icon, one OK button and the title
// "About Tamaro Header...".
QString aboutText();

#endif
