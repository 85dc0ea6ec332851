// The program's message boxes, file dialogs and folder chooser: QMessageBox and QFileDialog.
#ifndef QTWINDOWDIALOGS_H
#define QTWINDOWDIALOGS_H

#include "WindowDialogs.h"

#include <QStringList>

class QtWindowDialogs : public WindowDialogs
{
public:
    QMessageBox::StandardButton message(QWidget *parent, const QString &text, const QString &title,
                                        QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget *parent, const QString &filter, const QString &initialDir,
                         const QString &fileName) override;
    QString saveFileName(QWidget *parent, const QString &filter, const QString &initialDir, const QString &fileName,
                         QString *selectedFilter = nullptr) override;
    QString folderName(QWidget *parent, const QString &title, const QString &initialDir) override;

    // A message text as the box shows it: each carriage return, alone or before a
    // line feed, becomes one line break.
    static QString displayText(const QString &text);
    // The filter's choices for this platform's dialog. Where "*.*" would hide
    // files without a dot in their name (everywhere but Windows), it becomes "*".
    static QStringList nameFilters(const QString &filter);
};

#endif
