// Any bytes as a patch of one format (PATCH_READER: IpsReader, UpsReader or
// BpsReader, one fuzz target each): the reader never crashes, hangs or
// allocates past the largest image; it takes the patch or tells one line. A
// patch it takes applies to an image (made of the input's own bytes) with a
// target of at most 16 MiB, or tells one line.
#include "BpsReader.h"
#include "IpsReader.h"
#include "Patch.h"
#include "PatchNumbers.h"
#include "UpsReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // Each input is tried as it is and with the magic in front.
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &bytes : {raw, PATCH_READER::Magic.toByteArray() + raw}) {
        QString error;
        const std::optional<Patch> patch = Patch::read(bytes, &error);
        if (!patch) {
            if (error.isEmpty() || error.contains(u'\n'))
                std::abort();
            continue;
        }
        // The source: the patch's own first bytes, as many as it expects when it says.
        const qint64 sourceSize = patch->info().sourceSize.value_or(bytes.size() / 2);
        const QByteArray source = bytes.left(sourceSize).leftJustified(sourceSize, '\0');
        const std::optional<QByteArray> target = patch->apply(source, &error);
        if (target ? target->size() > PatchNumbers::MaxImageSize : error.isEmpty() || error.contains(u'\n'))
            std::abort();
        if (target && patch->info().targetSize && target->size() != *patch->info().targetSize)
            std::abort();
    }
    return 0;
}
