// Small helpers shared by the tests that drive real windows.
#ifndef WIDGETTESTSUPPORT_H
#define WIDGETTESTSUPPORT_H

#include "HeaderCharset.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QMenu>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

// The text that header bytes show as (katakana from 0xA1 up).
inline QString kana(const QByteArray &bytes)
{
    return HeaderCharset::bytesToText(bytes);
}

// Types each character as a key press and release carrying that text, with no
// key code, as a keyboard layout or input method delivers it.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Opens a text box's context menu as a right click does and chooses its Select
// All item. Returns the item's text as the menu showed it ("" when the menu had
// no such item or did not open).
inline QString chooseSelectAll(QWidget *box)
{
    auto *scrollArea = qobject_cast<QAbstractScrollArea *>(box);
    QWidget *target = scrollArea ? scrollArea->viewport() : box;
    QString shown;
    bool done = false;
    // The menu may run its own event loop: choose from inside it.
    QTimer::singleShot(0, target, [&] {
        done = true;
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions()) {
            if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1StringView("Select All"))) {
                shown = action->text();
                action->trigger();
            }
        }
        menu->close();
    });
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    if (!QTest::qWaitFor([&done] { return done; }))
        return QString();
    return shown;
}

#endif
