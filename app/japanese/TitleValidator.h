// Keeps characters that no header byte stands for out of a title box.
#ifndef TITLEVALIDATOR_H
#define TITLEVALIDATOR_H

#include <QValidator>

// Typed or pasted characters without a header byte (HeaderCharset) are dropped;
// the rest of the input stays. Input is brought to composed form first, so an
// "a" followed by a combining diaeresis arrives as the one character "ä" (0xE4).
// Text the program assigns holds only mapped characters and passes unchanged,
// control characters included.
class TitleValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // The text in composed form without the characters that have no header byte.
    static QString keepMapped(const QString &text);
};

#endif
