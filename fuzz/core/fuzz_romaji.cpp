// Any title bytes: the reading never crashes, leaves the bytes alone, and gives only
// characters the window can show in code page 1252.
#include "HeaderCharset.h"
#include "TitleToRomaji.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool allowed(uint8_t ch)
{
    return (ch >= 0x20 && ch <= 0x7E && ch != 0x5C) || ch == 0xA5 || ch == 0xB7 || ch == 0xB0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size > 400)
        return 0;
    const std::vector<uint8_t> before(data, data + size);
    const QByteArrayView title(data, qsizetype(size));

    const QByteArray romaji = TitleToRomaji(title);
    if (size != 0 && std::memcmp(before.data(), data, size) != 0)
        std::abort(); // the caller's bytes changed
    if (romaji.size() > 3 * qsizetype(size))
        std::abort();
    for (const char ch : romaji) {
        if (!allowed(uint8_t(ch)))
            std::abort();
    }
    if (!romaji.isEmpty() && romaji[0] >= 'a' && romaji[0] <= 'z')
        std::abort(); // the first letter is raised

    // Printable ASCII without the yen sign is copied, only the first letter raised.
    bool plain = true;
    for (const uint8_t byte : before)
        plain = plain && byte >= 0x20 && byte <= 0x7E && byte != 0x5C;
    if (plain) {
        QByteArray expected(reinterpret_cast<const char *>(data), qsizetype(size));
        if (!expected.isEmpty() && expected[0] >= 'a' && expected[0] <= 'z')
            expected[0] = char(expected[0] - 'a' + 'A');
        if (romaji != expected)
            std::abort();
    }

    // The window's form is the same reading, through the characters shown.
    if (titleToRomajiText(HeaderCharset::bytesToText(title)) != HeaderCharset::codePage1252ToText(romaji))
        std::abort();
    return 0;
}
