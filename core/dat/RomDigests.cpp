#include "RomDigests.h"

#include "LibCrypto.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Small enough that a chunk read by one digest is still in the cache for the next.
constexpr qsizetype ChunkSize = 64 * 1024;
// Below this a second thread costs more to start than it saves.
constexpr qsizetype ThreadedFrom = 256 * 1024;

struct EvpMdCtxDeleter
{
    decltype(&::EVP_MD_CTX_free) free = nullptr;
    void operator()(EVP_MD_CTX *context) const { free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, EvpMdCtxDeleter>;

DigestContext startDigest(const LibCrypto &crypto, const EVP_MD *type)
{
    DigestContext context(crypto.EVP_MD_CTX_new(), EvpMdCtxDeleter{crypto.EVP_MD_CTX_free});
    if (context && crypto.EVP_DigestInit_ex(context.get(), type, nullptr) != 1)
        context.reset();
    return context;
}

QByteArray finishDigest(const LibCrypto &crypto, EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (crypto.EVP_DigestFinal_ex(context, digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char *>(digest), length).toHex();
}

// Feeds every chunk of bytes to the CRC (when crc is given) and to each
// context in turn, so each chunk is read from memory once. Returns false when
// a digest refused a chunk.
bool digestChunks(const LibCrypto *crypto, QByteArrayView bytes, uLong *crc, const std::vector<EVP_MD_CTX *> &contexts)
{
    bool ok = true;
    for (qsizetype at = 0; at < bytes.size(); at += ChunkSize) {
        const qsizetype length = std::min(ChunkSize, bytes.size() - at);
        const char *chunk = bytes.data() + at;
        if (crc)
            *crc = ::crc32(*crc, reinterpret_cast<const Bytef *>(chunk), uInt(length));
        for (EVP_MD_CTX *context : contexts)
            ok &= crypto->EVP_DigestUpdate(context, chunk, size_t(length)) == 1;
    }
    return ok;
}

// crypto is null when only the CRC is asked for.
RomDigests computeDigests(QByteArrayView bytes, int kinds, const LibCrypto *crypto)
{
    const auto start = [kinds, crypto](int kind, decltype(&::EVP_md5) type) {
        return kinds & kind ? startDigest(*crypto, type()) : DigestContext();
    };
    DigestContext md5 = start(RomDigests::Md5, crypto ? crypto->EVP_md5 : nullptr);
    DigestContext sha1 = start(RomDigests::Sha1, crypto ? crypto->EVP_sha1 : nullptr);
    DigestContext sha256 = start(RomDigests::Sha256, crypto ? crypto->EVP_sha256 : nullptr);
    if (bool(kinds & RomDigests::Md5) != bool(md5) || bool(kinds & RomDigests::Sha1) != bool(sha1)
        || bool(kinds & RomDigests::Sha256) != bool(sha256))
        return {};
    uLong crc = ::crc32(0, nullptr, 0);
    uLong *crcIfAsked = kinds & RomDigests::Crc32 ? &crc : nullptr;

    // MD5 takes about as long as the other three together (SHA-1 and SHA-256
    // run on the CPU's SHA instructions): it runs on this core while the rest
    // run on another. Without MD5, SHA-1 takes its place.
    EVP_MD_CTX *mine = md5 ? md5.get() : sha1.get();
    std::vector<EVP_MD_CTX *> others;
    for (EVP_MD_CTX *context : {md5.get(), sha1.get(), sha256.get()}) {
        if (context && context != mine)
            others.push_back(context);
    }
    std::vector<EVP_MD_CTX *> all = others;
    if (mine)
        all.push_back(mine);

    bool ok = false;
    bool threaded = false;
    if (bytes.size() >= ThreadedFrom && mine && (crcIfAsked || !others.empty())) {
        bool othersOk = false;
        try {
            std::thread thread([&] { othersOk = digestChunks(crypto, bytes, crcIfAsked, others); });
            ok = digestChunks(crypto, bytes, nullptr, {mine});
            thread.join();
            ok = ok && othersOk;
            threaded = true;
        } catch (const std::system_error &) {
            // No thread to be had: the single pass below does it all.
        }
    }
    if (!threaded)
        ok = digestChunks(crypto, bytes, crcIfAsked, all);
    if (!ok)
        return {};

    RomDigests digests;
    if (crcIfAsked)
        digests.crc32 = QByteArray::number(qulonglong(crc), 16).rightJustified(8, '0');
    for (auto [context, digest] : {std::pair{md5.get(), &digests.md5}, std::pair{sha1.get(), &digests.sha1},
                                   std::pair{sha256.get(), &digests.sha256}}) {
        if (!context)
            continue;
        *digest = finishDigest(*crypto, context);
        if (digest->isEmpty())
            return {};
    }
    return digests;
}

} // namespace

RomDigests RomDigests::compute(QByteArrayView bytes, int kinds)
{
    // CRC32 alone needs no libcrypto: it is not loaded for it.
    if (!(kinds & (Md5 | Sha1 | Sha256)))
        return computeDigests(bytes, kinds, nullptr);
    return compute(bytes, kinds, LibCrypto::instance());
}

RomDigests RomDigests::compute(QByteArrayView bytes, int kinds, const LibCrypto &crypto)
{
    if (!crypto.problem().isEmpty())
        return {};
    RomDigests digests = computeDigests(bytes, kinds, &crypto);
    // OpenSSL keeps some state per thread (its error queue) and is to free
    // it when the thread ends, but for the worker threads that hash images it
    // now and then did not (LeakSanitizer found the queue of an ended worker
    // lost). It is let go here instead, and made again, cheaply, by the next
    // digest on the thread.
    crypto.OPENSSL_thread_stop();
    return digests;
}

QString RomDigests::unavailable(int kinds)
{
    return kinds & (Md5 | Sha1 | Sha256) ? LibCrypto::instance().problem() : QString();
}
