/*
 * Implements the window's dialog interface on QMessageBox and QFileDialog. File dialogs accept any
 * name and leave the replace question to the caller. Filters come as one ";;"-separated string
 * that nameFilters adapts for each platform, and a save dialog reports the chosen filter back in
 * the caller's own text. Message texts get one line break for each carriage return and are always
 * shown as plain text.
 */
#include "QtWindowDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString runFileDialog(QWidget *parent, QFileDialog::AcceptMode mode, const QString &filter,
                      const QString &initialDir, const QString &fileName, QString *selectedFilter = nullptr)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // Any name may be typed: a missing file is reported by the load itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks its own question before it replaces a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(QtWindowDialogs::nameFilters(filter));

    const QFileInfo name(fileName);
    // An absolute file name picks the folder itself and overrides initialDir: "/roms/a.vb" opens
    // in /roms with a.vb selected. A relative or bare name is selected inside initialDir.
    if (!fileName.isEmpty() && name.isAbsolute()) {
        dialog.setDirectory(name.absolutePath());
        dialog.selectFile(name.fileName());
    } else {
        if (!initialDir.isEmpty())
            dialog.setDirectory(initialDir);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    }

    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (selectedFilter) {
        // Told back in the caller's spelling ("*.*" may have become "*" above).
        const QStringList shown = QtWindowDialogs::nameFilters(filter);
        // Both lists split the same string the same way, so an index in one is the same choice in
        // the other; a filter not found gives index -1, and value() then gives an empty string.
        const QStringList given = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
        *selectedFilter = given.value(shown.indexOf(dialog.selectedNameFilter()));
    }
    // A dialog accepted with nothing selected gives an empty string, the same as a cancel.
    return dialog.selectedFiles().value(0);
}

} // namespace

QString QtWindowDialogs::displayText(const QString &text)
{
    QString shown = text;
    // CRLF is replaced first, so "a\r\nb\rc" becomes "a\nb\nc" and a CRLF never turns into two
    // breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QStringList QtWindowDialogs::nameFilters(const QString &filter)
{
    QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
#ifndef Q_OS_WIN
    // Only a "*.*" with an opening parenthesis or blank before it and a closing parenthesis or
    // blank after it is replaced: "All Files (*.*)" becomes "All Files (*)", while "*.*x" stays.
    static const QRegularExpression anyName(QStringLiteral("(?<=[(\\s])\\*\\.\\*(?=[)\\s])"));
    for (QString &entry : filters)
        entry.replace(anyName, QStringLiteral("*"));
#endif
    return filters;
}

QMessageBox::StandardButton QtWindowDialogs::message(QWidget *parent, const QString &text, const QString &title,
                                                     QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, displayText(text), buttons, parent);
    // Paths and titles are shown as they are, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    // Escape is the answer that changes nothing: Cancel where the box has it
    // (Yes/No/Cancel, where No still acts), else No, else the default button.
    const QMessageBox::StandardButton escape = buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel
                                               : buttons.testFlag(QMessageBox::No)   ? QMessageBox::No
                                                                                     : defaultButton;
    box.setEscapeButton(escape);
    const int answer = box.exec();
    // A result that is no button, or not one of the offered buttons, is read as the escape answer,
    // so callers only ever get a button they offered.
    if (answer == QMessageBox::NoButton || !buttons.testFlag(QMessageBox::StandardButton(answer)))
        return escape;
    return QMessageBox::StandardButton(answer);
}

QString QtWindowDialogs::openFileName(QWidget *parent, const QString &filter, const QString &initialDir,
                                      const QString &fileName)
{
    return runFileDialog(parent, QFileDialog::AcceptOpen, filter, initialDir, fileName);
}

QString QtWindowDialogs::saveFileName(QWidget *parent, const QString &filter, const QString &initialDir,
                                      const QString &fileName, QString *selectedFilter)
{
    return runFileDialog(parent, QFileDialog::AcceptSave, filter, initialDir, fileName, selectedFilter);
}

QString QtWindowDialogs::folderName(QWidget *parent, const QString &title, const QString &initialDir)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only folders are listed and returned; a cancel gives an empty string.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (!initialDir.isEmpty())
        dialog.setDirectory(initialDir);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}
