// Keeps a header text box to the characters a header byte can hold.
#ifndef HEADERTEXTVALIDATOR_H
#define HEADERTEXTVALIDATOR_H

#include <QValidator>

// Typing or pasting a character without a header byte (see HeaderCharset) is
// refused as a whole; the box keeps its text. Texts the program sets itself are
// not checked by Qt, and come from header bytes anyway.
class HeaderTextValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override;
};

#endif
