// Any bytes as a MAME software list: the reader never crashes, hangs or
// expands an entity, and either gives entries within the limits or one line
// of error naming its line.
#include "SoftwareListReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    DatContents contents;
    const QString error = SoftwareListReader::read(text, &contents);
    if (!error.isEmpty()) {
        if (!error.startsWith(QStringLiteral("line ")) || error.contains(u'\n'))
            std::abort();
        return 0;
    }
    for (const DatEntry &entry : contents.entries) {
        if (entry.size < -1 || entry.description.size() > DatContents::MaxNameLength
            || entry.altTitle.size() > DatContents::MaxNameLength)
            std::abort();
        for (const QString &code : entry.gameCodes) {
            if (code.size() != 4)
                std::abort(); // only "VUE-XXXX" serials name a game code
        }
    }
    return 0;
}
