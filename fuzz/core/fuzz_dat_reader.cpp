// Any bytes as a DAT file, text in any encoding or an archive holding one: the
// reader never crashes or hangs, and either gives entries that keep its
// promises or one line of error.
#include "DatFile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&text);
    if (!device.open(QIODevice::ReadOnly))
        std::abort();

    QString error;
    const std::optional<DatFile> dat = DatFile::readFrom(device, &error);
    if (!dat) {
        // Every parse error names its line, or is one of the whole file (an
        // empty file, an archive that holds no DAT or cannot be read), on one line.
        const bool named = error.startsWith(QStringLiteral("line ")) || error.startsWith(QStringLiteral("the "))
                           || error.startsWith(QStringLiteral("damaged or truncated archive"))
                           || error.startsWith(QStringLiteral("not a "));
        if (!named || error.contains(u'\n'))
            std::abort();
        return 0;
    }
    if (!error.isEmpty())
        std::abort();
    for (const DatFile::Entry &entry : dat->entries()) {
        if (entry.size < -1 || entry.game.size() > DatFile::MaxNameLength || entry.rom.size() > DatFile::MaxNameLength)
            std::abort();
        for (const QByteArray *digest : {&entry.crc32, &entry.md5, &entry.sha1, &entry.sha256}) {
            for (char c : *digest) {
                if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                    std::abort(); // digests are kept in lower-case hex
            }
        }
    }
    return 0;
}
