#include "RomMirror.h"

#include "RomHeader.h"
#include "RomImage.h"

#include <QList>

#include <zlib.h>

#include <cstring>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isPowerOfTwo(qint64 value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Whether the image is copies of its first part bytes; part divides the size.
bool isCopiesOf(QByteArrayView image, qint64 part)
{
    return std::memcmp(image.data(), image.data() + part, size_t(image.size() - part)) == 0;
}

// The prime factors of value, each once.
QList<qint64> primeFactors(qint64 value)
{
    QList<qint64> factors;
    for (qint64 f = 2; f * f <= value; ++f) {
        if (value % f == 0) {
            factors.append(f);
            while (value % f == 0)
                value /= f;
        }
    }
    if (value > 1)
        factors.append(value);
    return factors;
}

// The smallest header-holding image: the first power of two above the header's distance from the end.
constexpr qint64 SmallestImage = 1024;
static_assert(SmallestImage / 2 <= RomHeader::OffsetFromEnd && SmallestImage > RomHeader::OffsetFromEnd);

} // namespace

qint64 RomMirror::smallestPart(QByteArrayView image)
{
    // Each part the image is copies of divides the size, and the smallest such
    // part divides every other. So starting from the whole, divide by each prime
    // factor for as long as the image is still copies of the smaller part.
    qint64 part = image.size();
    for (qint64 factor : primeFactors(part)) {
        while (part % factor == 0 && isCopiesOf(image, part / factor))
            part /= factor;
    }
    return part;
}

std::optional<qint64> RomMirror::parseSize(QStringView text, QString *error)
{
    const QString quoted =
        u'"' + text.left(24).toString() + (text.size() > 24 ? QStringLiteral("...\"") : QStringLiteral("\""));
    // Bytes may also be given in hexadecimal: "0x200000".
    const bool hex = text.startsWith(u"0x", Qt::CaseInsensitive);
    const QStringView number = hex ? text.mid(2) : text;
    const auto isDigit = [hex](QChar ch) {
        return (ch >= u'0' && ch <= u'9') || (hex && ((ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F')));
    };
    qsizetype digits = 0;
    while (digits < number.size() && isDigit(number[digits]))
        ++digits;
    const QStringView unit = number.mid(digits);

    struct Unit
    {
        QStringView name;
        qint64 bytes;
    };
    static constexpr Unit units[] = {
        {u"", 1},
        {u"K", 1024},
        {u"KiB", 1024},
        {u"M", 1024 * 1024},
        {u"MiB", 1024 * 1024},
        {u"Kbit", 1024 / 8},
        {u"Mbit", 1024 * 1024 / 8},
    };
    qint64 multiplier = 0;
    for (const Unit &u : units) {
        if (unit.compare(u.name, Qt::CaseInsensitive) == 0)
            multiplier = u.bytes;
    }
    // Twelve digits are far above any image size and far from overflowing.
    if (digits == 0 || digits > 12 || multiplier == 0 || (hex && !unit.isEmpty())) {
        setError(error, QStringLiteral("%1 is not a size: give bytes (\"0x\" in front for hexadecimal), or a "
                                       "number with K, KiB, M, MiB, Kbit or Mbit")
                            .arg(quoted));
        return std::nullopt;
    }
    const qint64 size = number.left(digits).toLongLong(nullptr, hex ? 16 : 10) * multiplier;
    if (!isPowerOfTwo(size)) {
        setError(error, QStringLiteral("%1 is not a power of two").arg(quoted));
        return std::nullopt;
    }
    if (size > RomImage::RomCapacity) {
        setError(error, QStringLiteral("%1 is larger than %2 bytes (%3 Mbit), the largest image")
                            .arg(quoted)
                            .arg(RomImage::RomCapacity)
                            .arg(RomImage::RomCapacity / RomImage::BytesPerMbit));
        return std::nullopt;
    }
    if (size < SmallestImage) {
        setError(error, QStringLiteral("%1 is too small to hold a header: the smallest image is %2 bytes")
                            .arg(quoted)
                            .arg(SmallestImage));
        return std::nullopt;
    }
    return size;
}

std::optional<QByteArray> RomMirror::pad(QByteArrayView image, qint64 size, QString *error)
{
    if (!isPowerOfTwo(size) || size > RomImage::RomCapacity || size < SmallestImage) {
        setError(error, QStringLiteral("%1 bytes is not a power of two from %2 to %3")
                            .arg(size)
                            .arg(SmallestImage)
                            .arg(RomImage::RomCapacity));
        return std::nullopt;
    }
    if (!RomHeader::fits(image.size())) {
        setError(error, QStringLiteral("the image (%1 bytes) is too short to hold a header").arg(image.size()));
        return std::nullopt;
    }
    if (!isPowerOfTwo(image.size())) {
        setError(error, QStringLiteral("the image (%1 bytes) is not a power of two, so its copies would move the header")
                            .arg(image.size()));
        return std::nullopt;
    }
    if (image.size() > size) {
        setError(error, QStringLiteral("the image (%1 bytes) is already larger than %2 bytes").arg(image.size()).arg(size));
        return std::nullopt;
    }
    return copies(image, size / image.size());
}

QByteArray RomMirror::copies(QByteArrayView image, qint64 count)
{
    QByteArray copies(image.size() * count, Qt::Uninitialized);
    for (qint64 at = 0; at < copies.size(); at += image.size())
        std::memcpy(copies.data() + at, image.data(), size_t(image.size()));
    return copies;
}

quint32 RomMirror::copiesCrc32(quint32 imageCrc32, qint64 imageSize, qint64 count)
{
    // zlib combines the CRC32s of two runs of bytes into the CRC32 of one run
    // after the other. By doubling, `run` is the CRC32 of 1, 2, 4, ... copies
    // (runSize bytes); each bit set in count appends that many copies to the
    // copies so far (the CRC32 of no bytes is 0).
    uLong crc = 0;
    uLong run = imageCrc32;
    z_off_t runSize = z_off_t(imageSize);
    while (count > 0) {
        if (count & 1)
            crc = crc32_combine(crc, run, runSize);
        count >>= 1;
        if (count > 0) {
            run = crc32_combine(run, run, runSize);
            runSize *= 2;
        }
    }
    return quint32(crc);
}

QByteArray RomMirror::trim(QByteArrayView image)
{
    const qint64 size = image.size();
    const qint64 smallest = smallestPart(image);
    // Every multiple of the smallest part that divides the size is a part too:
    // take the first that holds a header.
    for (qint64 part = smallest; part < size; part += smallest) {
        if (size % part == 0 && RomHeader::fits(part))
            return image.first(part).toByteArray();
    }
    return image.toByteArray();
}
