// The font the title is drawn in: it must have the half-width katakana.
#ifndef KATAKANAFONT_H
#define KATAKANAFONT_H

#include <QFont>
#include <QString>

class KatakanaFont
{
public:
    // "IPAGothic" when the system lists it as a Japanese font (it has the
    // half-width katakana), otherwise the first installed family that has
    // them, otherwise empty. Looked up once.
    static QString family();
    static bool isInstalled() { return !family().isEmpty(); }

    // That family at the given size in points; without one, the application's
    // font at that size (the system substitutes what it can).
    static QFont font(qreal pointSize);

    // Whether the family, as the system resolves it, draws U+FF71 (katakana A).
    static bool hasKatakana(const QString &family);
};

#endif
