/*
 * Forwards Open and Save requests to WindowDialogs with the stored filter, folder and name. The
 * chosen path is stored only when a non-empty one comes back.
 */
#include "CommonDialog.h"

#include "WindowDialogs.h"

CommonDialog::CommonDialog(WindowDialogs &dialogs, QWidget *parent)
    : m_dialogs(dialogs)
    , m_parent(parent)
{
}

bool CommonDialog::ShowOpen()
{
    const QString chosen = m_dialogs.openFileName(m_parent, Filter, InitDir, FileName);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}

bool CommonDialog::ShowSave()
{
    const QString chosen = m_dialogs.saveFileName(m_parent, Filter, InitDir, FileName);
    if (chosen.isEmpty())
        return false;
    FileName = chosen;
    return true;
}
