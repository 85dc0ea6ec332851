#include "CommonDialog.h"

#include "WindowDialogs.h"

CommonDialog::CommonDialog(WindowDialogs &dialogs, QWidget *parent)
    : m_dialogs(dialogs)
    , m_parent(parent)
{
}

void CommonDialog::ShowOpen()
{
    FileName = m_dialogs.openFileName(m_parent, Filter, InitDir, FileName);
}

void CommonDialog::ShowSave()
{
    FileName = m_dialogs.saveFileName(m_parent, Filter, InitDir, FileName);
}
