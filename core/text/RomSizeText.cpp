/*
 * Formats a byte count together with its size in megabits, written as a plain decimal and never in
 * scientific notation. plainDecimal rounds to the given number of significant digits through
 * scientific notation, then rebuilds the number from those digits and the exponent.
 */
#include "RomSizeText.h"

#include "RomImage.h"

QString plainDecimal(double value, int significant)
{
    if (value == 0)
        return QStringLiteral("0");
    // "-d.ddd...e+XX": the rounded digits and the power of ten of the first one.
    const QString scientific = QString::number(value, 'e', significant - 1);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    const int exponent = scientific.mid(e + 1).toInt();
    QString digits = scientific.left(e);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    digits.remove(QLatin1Char('.'));
    // Trailing zeros go but one digit stays, so a value of exactly 1 yields 1.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString text;
    // For example, 0.015625 gives digits 15625 and exponent -2, hence 0.015625; 1234.5 gives
    // exponent 3, whole 4, hence 1234.5.
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const qsizetype whole = exponent + 1;
        if (digits.size() <= whole) {
            text = digits + QString(whole - digits.size(), QLatin1Char('0'));
        } else {
            text = digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
        }
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString romSizeText(int32_t length)
{
    const double megabits = double(length) / RomImage::BytesPerMbit;
    QString number = plainDecimal(megabits, 15);
    QString text = QString::number(length);
    if (megabits >= 1) {
        text += QStringLiteral(" Bytes  (");
    } else {
        // Written without its leading zero; this piece supplies it.
        text += QStringLiteral(" Bytes  (0");
        // Half a megabit comes back as 0.5; dropping its zero leaves .5 after the 0 already
        // written.
        if (number.startsWith(QLatin1Char('0')))
            number.remove(0, 1);
    }
    return text + number + QStringLiteral(" MBit)");
}
