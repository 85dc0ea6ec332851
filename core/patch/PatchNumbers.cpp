/*
 * Encodes and decodes the variable-length numbers of UPS and BPS, reads and writes little-endian
 * 32-bit values, and wraps zlib's CRC32.
 */
#include "PatchNumbers.h"

#include <zlib.h>

void PatchNumbers::appendNumber(QByteArray &out, quint64 value)
{
    for (;;) {
        const char low = char(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            out.append(char(low | 0x80));
            return;
        }
        out.append(low);
        // Each further byte stands for one more than its bits alone: 128 gives 0x00 (leaving value
        // 0) and then 0x80, while 127 gives the single byte 0xFF.
        --value;
    }
}

std::optional<quint64> PatchNumbers::readNumber(QByteArrayView bytes, qsizetype *at)
{
    quint64 value = 0;
    quint64 shift = 1;
    for (;;) {
        if (*at >= bytes.size())
            return std::nullopt;
        const quint8 byte = quint8(bytes[*at]);
        ++*at;
        quint64 part;
        if (__builtin_mul_overflow(quint64(byte & 0x7F), shift, &part) || __builtin_add_overflow(value, part, &value))
            return std::nullopt;
        if (byte & 0x80)
            return value;
        // The next byte's weight; past 64 bits no number fits.
        if (shift > (quint64(1) << 56))
            return std::nullopt;
        shift <<= 7;
        // Adds back what the writer's decrement took: for 0x00 0x80 the first byte leaves value 0,
        // this makes it 128, and the last byte adds 0, giving 128.
        if (__builtin_add_overflow(value, shift, &value))
            return std::nullopt;
    }
}

void PatchNumbers::appendUint32(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint32 PatchNumbers::uint32At(QByteArrayView bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value |= quint32(quint8(bytes[at + i])) << (8 * i);
    return value;
}

quint32 PatchNumbers::crc32(QByteArrayView bytes)
{
    return quint32(::crc32_z(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

QByteArray PatchNumbers::hex(quint32 value)
{
    // 0x1F gives "0000001f".
    return QByteArray::number(value, 16).rightJustified(8, '0');
}
