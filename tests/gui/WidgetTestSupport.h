// Small helpers shared by the tests that drive real windows.
#ifndef WIDGETTESTSUPPORT_H
#define WIDGETTESTSUPPORT_H

#include "HeaderCharset.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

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

// Runs action, which opens a modal window and returns once it is closed (a
// message box or a dialog and its exec()), and check on that window once it
// is open. Whatever check does or fails at, the window is closed before
// action returns, so a failed check never leaves the run waiting on it; the
// timer that looks for the window dies with this call, so it never acts on a
// later test's window. Fails the test when no modal window opened.
inline void whileModal(const std::function<void()> &action, const std::function<void(QWidget *)> &check)
{
    QWidget *const before = QApplication::activeModalWidget();
    bool opened = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *const modal = QApplication::activeModalWidget();
        if (!modal || modal == before)
            return; // not open yet: looks again
        timer.stop();
        opened = true;
        const QPointer<QWidget> window(modal);
        check(modal);
        // Left open by a failed check, or by one that only looks.
        if (window && window->isVisible()) {
            if (auto *dialog = qobject_cast<QDialog *>(window.data()))
                dialog->reject();
            else
                window->close();
        }
    });
    timer.start();
    action();
    QVERIFY2(opened, "no modal window opened");
}

// whileModal for a window of type T: fails the test when the window that
// opened is of another type (and closes it all the same).
template<typename T>
void whileModalOf(const std::function<void()> &action, const std::function<void(T *)> &check)
{
    whileModal(action, [&check](QWidget *modal) {
        auto *window = qobject_cast<T *>(modal);
        QVERIFY2(window, qPrintable(QStringLiteral("the modal window is a ") + QString::fromLatin1(modal->metaObject()->className())));
        check(window);
    });
}

#endif
