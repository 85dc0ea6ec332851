// The size of a loaded image as the window shows it.
#ifndef ROMSIZETEXT_H
#define ROMSIZETEXT_H

#include <QString>

#include <cstdint>

// "<length> Bytes  (<megabits> MBit)", with two spaces after "Bytes". The megabits
// (length / 131072) are written in plain decimal with at most 15 significant
// digits, rounded, without trailing zeros, and with "0" before the point under
// one megabit: 65536 gives "65536 Bytes  (0.5 MBit)".
QString romSizeText(int32_t length);

// A value in plain decimal notation (never with an exponent), rounded to at
// most `significant` significant digits, without trailing zeros or a trailing
// point: 0.00415802001953125, 7.62939453125, 32.
QString plainDecimal(double value, int significant);

#endif
