// Keeps a header text box to the characters a header byte can hold, and to the
// number of characters its field has room for.
#ifndef HEADERTEXTVALIDATOR_H
#define HEADERTEXTVALIDATOR_H

#include <QString>
#include <QValidator>

// Typed or pasted characters without a header byte (HeaderCharset) are dropped;
// the rest of the input stays and the caret stays after what was typed. Input is
// brought to composed form first, so an "a" followed by a combining diaeresis
// arrives as the one character "ä" (0xE4). Text the program assigns holds only
// mapped characters and passes unchanged, control characters included.
//
// With a length limit the validator, not the box, keeps the text to that many
// characters, and it counts only what is kept: a box's own limit would cut a
// paste before the characters without a byte are taken out, and lose good ones
// ("ab" + a kanji + "cdef" into four places gives "abcd", not "abc"). Text goes
// in at the caret, so what does not fit is the end of what went in last, the
// characters just before the caret: typing into a full box changes nothing, and
// a longer text the program assigns (caret at its end) keeps its first characters.
//
// A title box also takes Japanese as people type it: full-width katakana and
// hiragana (from an input method, or pasted) become the half-width katakana of
// the header, a voiced or semi-voiced sound as its base kana and a separate mark
// ("ガ" gives "ｶﾞ"), and full-width Latin letters, digits and signs and the
// ideographic space become ASCII ("Ａ－" gives "A-"), before the length limit
// counts the characters.
class HeaderTextValidator : public QValidator
{
    Q_OBJECT

public:
    // What becomes of full-width kana.
    enum class Kana
    {
        // They have no header byte and are dropped (the two code boxes).
        Dropped,
        // They become half-width katakana, and full-width ASCII becomes
        // ASCII (toHalfWidth): the title.
        ToHalfWidth,
    };

    // No length limit.
    using QValidator::QValidator;
    // At most maxLength characters.
    explicit HeaderTextValidator(int maxLength, QObject *parent = nullptr);
    HeaderTextValidator(int maxLength, Kana kana, QObject *parent = nullptr);

    // The most characters the text may have; -1 for no limit.
    int maxLength() const { return m_maxLength; }
    Kana kana() const { return m_kana; }

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // The text in composed form without the characters that have no header byte.
    static QString keepMapped(const QString &text);

private:
    // The text as this box keeps it, before the length limit.
    QString kept(const QString &text) const;

    int m_maxLength = -1;
    Kana m_kana = Kana::Dropped;
};

#endif
