#include "KatakanaFont.h"

#include <QFontDatabase>
#include <QRawFont>

namespace {

constexpr char16_t katakanaA = 0xFF71;

QString findFamily()
{
    // IPAGothic, a JIS font, always has the half-width katakana: that the system
    // lists it as Japanese is enough, and costs no font file. Checking its
    // glyphs would map the file (half a megabyte) while the window starts,
    // before any title is shown.
    const QString preferred = QStringLiteral("IPAGothic");
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    if (japanese.contains(preferred))
        return preferred;
    // Fonts that claim Japanese first; they are few, and nearly always the answer.
    for (const QString &family : japanese) {
        if (KatakanaFont::hasKatakana(family))
            return family;
    }
    for (const QString &family : QFontDatabase::families()) {
        if (KatakanaFont::hasKatakana(family))
            return family;
    }
    return QString();
}

} // namespace

bool KatakanaFont::hasKatakana(const QString &family)
{
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    // A missing family resolves to some other font: only the family itself counts.
    return raw.isValid() && raw.familyName().compare(family, Qt::CaseInsensitive) == 0
           && raw.supportsCharacter(QChar(katakanaA));
}

QString KatakanaFont::family()
{
    static const QString found = findFamily();
    return found;
}

QFont KatakanaFont::font(qreal pointSize)
{
    QFont font;
    const QString name = family();
    if (!name.isEmpty())
        font.setFamily(name);
    font.setPointSizeF(pointSize);
    return font;
}
