// Any bytes as an archive (a gzip stream when they start as one, else ZIP or
// 7-Zip): the reader never crashes or hangs, holds no member larger than the
// largest image, and every problem is one line. libarchive is bound at run
// time: a run that cannot load it stops at once, rather than fuzz nothing.
#include "ArchiveReader.h"
#include "LibArchive.h"
#include "RomImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void expectOneLine(const QString &problem)
{
    if (problem.contains(u'\n') || problem.contains(u'\r'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const QString &problem = LibArchive::instance().problem(); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ArchiveReader::Kind kind = bytes.startsWith("\x1F\x8B") ? ArchiveReader::Kind::Gzip : ArchiveReader::Kind::Zip;
    ArchiveReader reader;
    QString problem;
    if (!reader.openMemory(bytes, kind, "game.vb", &problem)) {
        if (problem.isEmpty())
            std::abort();
        expectOneLine(problem);
        return 0;
    }
    while (std::optional<ArchiveReader::Member> member = reader.next()) {
        expectOneLine(member->problem);
        if (member->bytes.size() > RomImage::ReadCapacity)
            std::abort();
        if (!member->problem.isEmpty() && (!member->bytes.isEmpty() || member->status.isEmpty()))
            std::abort(); // a refused member holds nothing and names its problem
    }
    return 0;
}
