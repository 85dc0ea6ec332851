#include "MainWindowStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <qdrawutil.h>

namespace {

// The etched line: a shadow line and a light line beside it.
constexpr int lineWidth = 2;
// The caption starts where the controls inside start (120 twips), with a little
// room either side where the line is left out.
constexpr int captionLeft = 8;
constexpr int captionGap = 2;

// Checkable frames keep the system's look; the window has none.
const QStyleOptionGroupBox *plainFrame(const QStyleOptionComplex *option)
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (!box || (box->subControls & QStyle::SC_GroupBoxCheckBox))
        return nullptr;
    return box;
}

int captionHeight(const QStyleOptionGroupBox &box)
{
    return box.text.isEmpty() ? 0 : box.fontMetrics.height();
}

} // namespace

MainWindowStyle::MainWindowStyle()
    // A style of the same kind as the program's (a proxy owns its base); without
    // one, the platform's default.
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
}

QRect MainWindowStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                      SubControl subControl, const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = control == CC_GroupBox ? plainFrame(option) : nullptr;
    if (!box)
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const QRect whole = box->rect;
    const int caption = captionHeight(*box);
    switch (subControl) {
    case SC_GroupBoxFrame:
        return whole.adjusted(0, caption / 2, 0, 0);
    case SC_GroupBoxLabel: {
        if (box->text.isEmpty())
            return QRect();
        const int textWidth = box->fontMetrics.horizontalAdvance(box->text);
        return QRect(whole.left() + captionLeft - captionGap, whole.top(), textWidth + 2 * captionGap, caption)
            .intersected(whole);
    }
    case SC_GroupBoxContents: {
        const int top = whole.top() + std::max(caption, caption / 2 + lineWidth);
        return QRect(QPoint(whole.left() + lineWidth, top),
                     QPoint(whole.right() - lineWidth, whole.bottom() - lineWidth));
    }
    default:
        return QRect();
    }
}

void MainWindowStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const
{
    const QStyleOptionGroupBox *box = control == CC_GroupBox ? plainFrame(option) : nullptr;
    if (!box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }

    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
    painter->save();
    if (box->subControls & SC_GroupBoxFrame) {
        // The line stops short of the caption.
        QRegion lines(frame);
        if (!label.isEmpty())
            lines -= label;
        painter->setClipRegion(lines);
        qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
        painter->setClipping(false);
    }
    if (!label.isEmpty() && (box->subControls & SC_GroupBoxLabel)) {
        proxy()->drawItemText(painter, label.adjusted(captionGap, 0, -captionGap, 0),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                              box->state & State_Enabled, box->text, QPalette::WindowText);
    }
    painter->restore();
}

int MainWindowStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
