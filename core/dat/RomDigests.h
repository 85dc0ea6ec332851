// The four digests collectors compare image files by: CRC32, MD5, SHA-1 and SHA-256.
#ifndef ROMDIGESTS_H
#define ROMDIGESTS_H

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class LibCrypto;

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
    // MD5 and the SHA digests come from libcrypto, bound at the first that
    // is asked for; CRC32 alone needs no more than zlib.
    static RomDigests compute(QByteArrayView bytes, int kinds = AllKinds);
    // The same through the binding given (tests give one that cannot be loaded).
    static RomDigests compute(QByteArrayView bytes, int kinds, const LibCrypto &crypto);
    // Empty when compute() can give the digests named by kinds; else one line
    // why not: "MD5 and SHA digests cannot be computed: libcrypto.so.3: ...".
    static QString unavailable(int kinds = AllKinds);

    bool operator==(const RomDigests &) const = default;
};

#endif
