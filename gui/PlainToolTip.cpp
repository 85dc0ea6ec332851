/*
 * Shows a widget's tool tip as plain text where Qt would take it for markup, by escaping it inside
 * a paragraph that keeps its spaces and line breaks.
 */
#include "PlainToolTip.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

bool showPlainToolTip(QWidget *widget, QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return false;
    const auto *help = static_cast<const QHelpEvent *>(event);
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("<p style='white-space:pre'>") + tip.toHtmlEscaped() + QStringLiteral("</p>"),
                       widget);
    return true;
}
