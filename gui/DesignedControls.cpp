/*
 * Implements the control-building helpers: shrinking a font by point size, accessible names taken
 * from captions with the access-key markers removed, and frame and label factories that apply
 * both.
 */
#include "DesignedControls.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

void shrinkToFit(QWidget *widget, const QString &text, int room)
{
    QFont font = widget->font();
    // Drawn text may end a fraction of a pixel past its rounded width.
    const auto width = [&text](const QFont &f) { return std::ceil(QFontMetricsF(f).horizontalAdvance(text)); };
    const qreal wide = width(font);
    // A room of zero or less, such as an empty contents rect, leaves the font alone rather than
    // forcing it down to 6 points.
    if (wide <= room || room <= 0)
        return;
    // Straight to the size that fits (each size tried costs a font of its own),
    // in half points, never below 6 points.
    qreal size = std::floor(2 * font.pointSizeF() * room / wide) / 2;
    font.setPointSizeF(std::max<qreal>(6, size));
    while (font.pointSizeF() > 6 && width(font) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
}

void setFittedText(QLabel *label, const QString &text)
{
    // Resetting to the default font first lets a short text that follows a long one regain the
    // full size.
    label->setFont(QFont());
    label->setText(text);
    shrinkToFit(label, text, label->contentsRect().width());
}

void nameAfter(QWidget *control, const QString &caption)
{
    QString name;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&x" keeps only x, so "&&" yields a single "&". A lone "&" at the end is kept.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        name += caption[i];
    }
    if (name.endsWith(u':'))
        name.chop(1);
    control->setAccessibleName(name);
}

void nameByValue(QLabel *label)
{
    if (label->text().isEmpty()) {
        // Only a label directly inside a group box takes the box's title. Otherwise the name is
        // left as it was.
        if (const auto *frame = qobject_cast<const QGroupBox *>(label->parentWidget()))
            nameAfter(label, frame->title());
    } else {
        // With an empty accessible name, screen readers read the label's own text.
        label->setAccessibleName(QString());
    }
}

QGroupBox *makeFrame(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *frame = makeControl<QGroupBox>(parent, name, place);
    frame->setTitle(text);
    nameAfter(frame, text);
    return frame;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *label = makeControl<QLabel>(parent, name, place);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    shrinkToFit(label, text, place.width());
    return label;
}
