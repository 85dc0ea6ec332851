// The four digests collectors compare image files by: CRC32, MD5, SHA-1 and SHA-256.
#ifndef ROMDIGESTS_H
#define ROMDIGESTS_H

#include <QByteArray>
#include <QByteArrayView>

struct RomDigests
{
    // Each digest in lower-case hex; all four empty only when compute() could
    // not run its digests (the crypto library refused to start one).
    QByteArray crc32, md5, sha1, sha256;

    // The four digests of bytes, in one pass over them in cache-sized chunks.
    // From 256 KiB on, the CRC and both SHA digests run on a second thread
    // while MD5 runs on the calling one.
    static RomDigests compute(QByteArrayView bytes);

    bool operator==(const RomDigests &) const = default;
};

#endif
