// Random store files: reading one never crashes or hangs, and a file that reads
// is written back to a file that reads to the same keys and values, and that
// writes back unchanged.
#include "RegistryTextFormat.h"
#include "RegistryTree.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    RegistryTree tree;
    if (!RegistryTextFormat::parse(text, tree))
        return 0;

    const QByteArray written = RegistryTextFormat::write(tree);
    RegistryTree back;
    QString error;
    if (!RegistryTextFormat::parse(written, back, &error)) {
        std::fprintf(stderr, "written file does not read back: %s\n%s\n", qPrintable(error), written.constData());
        std::abort();
    }
    if (!back.sameContent(tree)) {
        std::fprintf(stderr, "written file reads back to other keys or values:\n%s\n", written.constData());
        std::abort();
    }
    if (RegistryTextFormat::write(back) != written) {
        std::fprintf(stderr, "writing again changes the file:\n%s\n", written.constData());
        std::abort();
    }
    return 0;
}
