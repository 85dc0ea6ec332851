/*
 * Compares a DAT entry with a file's digests or with another entry. Only digests given on both
 * sides count: one mismatch means different, and no shared digest means not the same.
 */
#include "DatEntry.h"

#include "RomDigests.h"

#include <utility>

bool DatEntry::sameDigests(const RomDigests &digests) const
{
    const std::pair<const QByteArray &, const QByteArray &> pairs[] = {
        {sha256, digests.sha256}, {sha1, digests.sha1}, {md5, digests.md5}, {crc32, digests.crc32}};
    int compared = 0;
    for (const auto &[ours, theirs] : pairs) {
        if (ours.isEmpty() || theirs.isEmpty())
            continue;
        if (ours.compare(theirs, Qt::CaseInsensitive) != 0)
            return false;
        ++compared;
    }
    // One side giving only CRC32 and the other only SHA-1 gives false.
    return compared > 0;
}

bool DatEntry::sameRom(const DatEntry &other) const
{
    return size == other.size && sameDigests(RomDigests{other.crc32, other.md5, other.sha1, other.sha256});
}
