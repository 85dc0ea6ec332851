// The four digests collectors compare image files by: CRC32, MD5, SHA-1 and SHA-256.
#ifndef ROMDIGESTS_H
#define ROMDIGESTS_H

#include <QByteArray>
#include <QByteArrayView>

struct RomDigests
{
    // Each digest in lower-case hex; empty when it was not asked for, and all
    // empty when compute() could not run its digests (the crypto library
    // refused to start one).
    QByteArray crc32, md5, sha1, sha256;

    // The digests compute() can be asked for, as flags.
    enum Kind { Crc32 = 1, Md5 = 2, Sha1 = 4, Sha256 = 8, AllKinds = 15 };

    // The digests of bytes named by kinds, in one pass over them in
    // cache-sized chunks. From 256 KiB on, MD5 (or, without it, SHA-1) runs
    // on the calling thread while the others run on a second one.
    static RomDigests compute(QByteArrayView bytes, int kinds = AllKinds);

    bool operator==(const RomDigests &) const = default;
};

#endif
