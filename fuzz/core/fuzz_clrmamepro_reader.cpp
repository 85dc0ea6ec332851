// Any bytes as clrmamepro text: the reader never crashes or hangs, and either
// gives entries within the limits or one line of error naming its line.
#include "ClrMameProReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    DatContents contents;
    const QString error = ClrMameProReader::read(text, &contents);
    if (!error.isEmpty()) {
        if (!error.startsWith(QStringLiteral("line ")) || error.contains(u'\n'))
            std::abort();
        return 0;
    }
    for (const DatEntry &entry : contents.entries) {
        if (entry.size < -1 || entry.game.size() > DatContents::MaxNameLength || entry.rom.size() > DatContents::MaxNameLength
            || entry.gameCodes.size() != entry.serials.size())
            std::abort();
    }
    return 0;
}
