// Small helpers shared by the tests that drive real windows.
#ifndef WIDGETTESTSUPPORT_H
#define WIDGETTESTSUPPORT_H

#include "HeaderCharset.h"

#include <QByteArray>
#include <QString>
#include <QTest>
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

#endif
