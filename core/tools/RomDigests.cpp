#include "RomDigests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <thread>

namespace {

// Small enough that a chunk read by one digest is still in the cache for the next.
constexpr qsizetype ChunkSize = 64 * 1024;
// Below this a second thread costs more to start than it saves.
constexpr qsizetype ThreadedFrom = 256 * 1024;

struct EvpMdCtxDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, EvpMdCtxDeleter>;

DigestContext startDigest(const EVP_MD *type)
{
    DigestContext context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), type, nullptr) != 1)
        context.reset();
    return context;
}

QByteArray finishDigest(EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), length).toHex();
}

// Feeds every chunk of bytes to the CRC (when crc is given) and to each
// context in turn, so each chunk is read from memory once. Returns false when
// a digest refused a chunk.
bool digestChunks(QByteArrayView bytes, uLong *crc, std::initializer_list<EVP_MD_CTX *> contexts)
{
    bool ok = true;
    for (qsizetype at = 0; at < bytes.size(); at += ChunkSize) {
        const qsizetype length = std::min(ChunkSize, bytes.size() - at);
        const char *chunk = bytes.data() + at;
        if (crc)
            *crc = ::crc32(*crc, reinterpret_cast<const Bytef *>(chunk), uInt(length));
        for (EVP_MD_CTX *context : contexts)
            ok &= EVP_DigestUpdate(context, chunk, size_t(length)) == 1;
    }
    return ok;
}

} // namespace

RomDigests RomDigests::compute(QByteArrayView bytes)
{
    DigestContext md5 = startDigest(EVP_md5());
    DigestContext sha1 = startDigest(EVP_sha1());
    DigestContext sha256 = startDigest(EVP_sha256());
    if (!md5 || !sha1 || !sha256)
        return {};
    uLong crc = ::crc32(0, nullptr, 0);

    bool ok = false;
    bool threaded = false;
    if (bytes.size() >= ThreadedFrom) {
        // MD5 takes about as long as the other three together (SHA-1 and
        // SHA-256 run on the CPU's SHA instructions): it runs on this core
        // while the CRC and both SHA digests run on another.
        bool othersOk = false;
        try {
            std::thread others([&] { othersOk = digestChunks(bytes, &crc, {sha1.get(), sha256.get()}); });
            ok = digestChunks(bytes, nullptr, {md5.get()});
            others.join();
            ok = ok && othersOk;
            threaded = true;
        } catch (const std::system_error &) {
            // No thread to be had: the single pass below does it all.
        }
    }
    if (!threaded)
        ok = digestChunks(bytes, &crc, {md5.get(), sha1.get(), sha256.get()});
    if (!ok)
        return {};

    RomDigests digests;
    digests.crc32 = QByteArray::number(qulonglong(crc), 16).rightJustified(8, '0');
    digests.md5 = finishDigest(md5.get());
    digests.sha1 = finishDigest(sha1.get());
    digests.sha256 = finishDigest(sha256.get());
    if (digests.md5.isEmpty() || digests.sha1.isEmpty() || digests.sha256.isEmpty())
        return {};
    return digests;
}
