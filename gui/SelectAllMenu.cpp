#include "SelectAllMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace {

// Shows the box's standard menu at pos (in the coordinates of on) with the key
// of its Select All item left off; the menu deletes itself once closed.
void popUp(QMenu *menu, QWidget *on, const QPoint &pos)
{
    // The toolkit writes an item's key after a tab in its text; the item with
    // the key of Select All (in whatever language) is that item.
    const QString selectAllKey = QKeySequence(QKeySequence::SelectAll).toString(QKeySequence::NativeText);
    for (QAction *action : menu->actions()) {
        const QString text = action->text();
        if (text.contains(QLatin1Char('\t')) && text.section(QLatin1Char('\t'), 1) == selectAllKey)
            action->setText(text.section(QLatin1Char('\t'), 0, 0));
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(on->mapToGlobal(pos));
}

} // namespace

void useSelectAllMenu(QLineEdit *box)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(box, &QWidget::customContextMenuRequested, box,
                     [box](const QPoint &pos) { popUp(box->createStandardContextMenu(), box, pos); });
}

void useSelectAllMenu(QPlainTextEdit *box)
{
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the place inside its viewport.
    QObject::connect(box, &QWidget::customContextMenuRequested, box,
                     [box](const QPoint &pos) { popUp(box->createStandardContextMenu(), box->viewport(), pos); });
}
