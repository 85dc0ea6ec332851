// File > Apply Patch... and Create Patch...: a patch applied to the image as
// the window shows it becomes unsaved edits, saved as any edit is; a patch is
// made from the image as opened or last saved to the image with its edits.
// Nothing is written to the image's own file. Asks through the session's boxes
// and the window's file dialogs; nothing here is a widget.
#ifndef PATCHACTIONS_H
#define PATCHACTIONS_H

#include <QByteArray>
#include <QString>

#include <optional>

class HeaderSession;

class PatchActions
{
public:
    // session must outlive the actions.
    explicit PatchActions(HeaderSession &session);

    // Asks for a patch and applies it. A patch made for another image, a
    // damaged one, or a result that is not the one the patch promises is
    // applied only when the user agrees (No is the default).
    void apply();
    // Asks for a file and writes the patch there, in the format the name's
    // extension names, else the one of the dialog's filter (BPS first), whose
    // extension the name then gets.
    void create();

private:
    // A box titled title: a warning, or a note.
    void tell(const QString &text, const QString &title, bool warning = true);
    // A warning asking Yes or No, No the default: true for Yes.
    bool ask(const QString &text, const QString &title);
    QString startFolder() const;
    // The image as the window shows it, its edited fields written in; nothing
    // when none is open, or (after a box) when a field holds a character that
    // has no header byte.
    std::optional<QByteArray> shownImage();

    HeaderSession &m_session;
    // Where the last patch was chosen or written.
    QString m_folder;
};

#endif
