// Message boxes and file dialogs for tests: every request is recorded as the user
// would see it, and answered from queues the test fills beforehand.
#ifndef SCRIPTEDDIALOGS_H
#define SCRIPTEDDIALOGS_H

#include "WindowDialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

struct DialogRequest
{
    enum Kind { Message, Open, Save, Folder };
    Kind kind = Message;
    // Message boxes.
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // File dialogs and the folder chooser (its caption is title).
    QString filter;
    QString initialDir;
    QString fileName;
};

class ScriptedDialogs : public WindowDialogs
{
public:
    // Answers for message boxes, in order; when none is left, the default button.
    QQueue<QMessageBox::StandardButton> answers;
    // Paths the file dialogs and the folder chooser return, in order; when none
    // is left, the dialog is cancelled.
    QQueue<QString> files;
    // The filter's choices the Save dialog ends with, in order; when none is
    // left, its first choice.
    QQueue<QString> filters;
    // Runs while a message box is "open", before it is answered (to look at the
    // window in that moment).
    std::function<void(const DialogRequest &)> onMessage;

    QList<DialogRequest> requests;

    QList<DialogRequest> messages() const
    {
        QList<DialogRequest> found;
        for (const DialogRequest &request : requests) {
            if (request.kind == DialogRequest::Message)
                found.append(request);
        }
        return found;
    }

    QMessageBox::StandardButton message(QWidget *, const QString &text, const QString &title, QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override
    {
        DialogRequest request;
        request.kind = DialogRequest::Message;
        request.text = text;
        request.title = title;
        request.icon = icon;
        request.buttons = buttons;
        request.defaultButton = defaultButton;
        requests.append(request);
        if (onMessage)
            onMessage(request);
        return answers.isEmpty() ? defaultButton : answers.dequeue();
    }

    QString openFileName(QWidget *, const QString &filter, const QString &initialDir, const QString &fileName) override
    {
        return file(DialogRequest::Open, filter, initialDir, fileName);
    }

    QString saveFileName(QWidget *, const QString &filter, const QString &initialDir, const QString &fileName,
                         QString *selectedFilter = nullptr) override
    {
        const QString chosen = file(DialogRequest::Save, filter, initialDir, fileName);
        if (selectedFilter)
            selectedFilter->clear();
        // The filter's choice the user leaves in effect: the queued one, else the first.
        if (!chosen.isEmpty()) {
            const QString choice = filters.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : filters.dequeue();
            if (selectedFilter)
                *selectedFilter = choice;
        }
        return chosen;
    }

    QString folderName(QWidget *, const QString &title, const QString &initialDir) override
    {
        DialogRequest request;
        request.kind = DialogRequest::Folder;
        request.title = title;
        request.initialDir = initialDir;
        requests.append(request);
        return files.isEmpty() ? QString() : files.dequeue();
    }

private:
    QString file(DialogRequest::Kind kind, const QString &filter, const QString &initialDir, const QString &fileName)
    {
        DialogRequest request;
        request.kind = kind;
        request.filter = filter;
        request.initialDir = initialDir;
        request.fileName = fileName;
        requests.append(request);
        return files.isEmpty() ? QString() : files.dequeue();
    }
};

#endif
