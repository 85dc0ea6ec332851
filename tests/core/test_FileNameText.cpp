// File names as the programs show them: their bytes kept, escaped as md5sum
// escapes names when they are not plain text.
#include "FileNameText.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

TEST(FileNameText, ShowsANameThatIsNotPlainTextEscaped)
{
    struct Case
    {
        QByteArray name;
        const char16_t *shown;
        bool text; // UTF-8 text
    };
    const Case cases[] = {
        {"game.vb", u"game.vb", true},
        {"caf\xC3\xA9 \xEF\xBE\x8F.vb", u"caf\u00E9 \uFF8F.vb", true},
        {"bad\xFF\xFE" "name.vb", u"bad\\xff\\xfename.vb", false},
        // Latin-1 é before ASCII, a sequence cut short, an overlong "/", a surrogate.
        {"caf\xE9.vb", u"caf\\xe9.vb", false},
        {"cut\xE3\x81", u"cut\\xe3\\x81", false},
        {"\xC0\xAF", u"\\xc0\\xaf", false},
        {"\xED\xA0\x80", u"\\xed\\xa0\\x80", false},
        // Text that would break a line, or read as an escape itself.
        {"two\nlines\r\tx", u"two\\nlines\\r\\tx", true},
        {"back\\slash", u"back\\\\slash", true},
        {"bell\x07 del\x7F", u"bell\\x07 del\\x7f", true},
        {"line\xE2\x80\xA8sep", u"line\\xe2\\x80\\xa8sep", true},
        {"", u"", true},
    };
    for (const Case &c : cases) {
        const QString shown = QString::fromUtf16(c.shown);
        EXPECT_EQ(FileNameText::shown(c.name), shown) << c.name.toHex().constData();
        EXPECT_EQ(FileNameText::isEscaped(c.name), shown != QString::fromUtf8(c.name)) << c.name.toHex().constData();
        EXPECT_EQ(FileNameText::isText(c.name), c.text) << c.name.toHex().constData();
    }
}
