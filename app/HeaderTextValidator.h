// Keeps a header text box to the characters a header byte can hold.
#ifndef HEADERTEXTVALIDATOR_H
#define HEADERTEXTVALIDATOR_H

#include <QString>
#include <QValidator>

// Typed or pasted characters without a header byte (HeaderCharset) are dropped;
// the rest of the input stays and the caret stays after what was typed. Input is
// brought to composed form first, so an "a" followed by a combining diaeresis
// arrives as the one character "ä" (0xE4). Text the program assigns holds only
// mapped characters and passes unchanged, control characters included.
class HeaderTextValidator : public QValidator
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
