// Full-width kana to the half-width katakana a header title can hold, and
// full-width Latin letters, digits and signs to ASCII.
//
// People who type Japanese get full-width katakana or hiragana from their input
// method; the header holds only half-width katakana (bytes 0xA1 to 0xDF), where
// a voiced or semi-voiced sound is a base kana followed by its own mark:
// "ガ" becomes "ｶﾞ", "ぱ" becomes "ﾊﾟ", "ー" becomes "ｰ", "「" becomes "｢".
// The same input method types Latin letters full-width too: "Ａ" becomes "A",
// "－" becomes "-", "～" becomes "~" and the ideographic space a space.
#ifndef KANACONVERSION_H
#define KANACONVERSION_H

#include <QString>
#include <QStringView>

// Each full-width katakana, hiragana and Japanese punctuation mark that has a
// half-width form is replaced by it (one or two characters), each full-width
// ASCII character (U+FF01 to U+FF5E) and U+3000 by its ASCII form; every other
// character stays as it is. The small kana without a half-width form ("ゎ",
// "ヵ", "ヶ") become their full-size half-width kana; "ヴ" becomes "ｳﾞ". "ヰ"
// and "ヱ", which have no half-width form, stay as they are.
QString toHalfWidth(QStringView text);

// Typed text as the title editor takes it: composed first (Unicode's NFC), so
// a kana typed with a combining sound mark is one voiced kana, then
// toHalfWidth. The collection window's filter compares its text and the
// cells in this form too, so "マリオ" and "ﾏﾘｵ" find the same rows.
QString composedHalfWidth(const QString &text);

#endif
