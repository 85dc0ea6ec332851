// The functions of libcrypto (OpenSSL) the file digests call, bound from the
// system's libcrypto.so.3 at the first MD5 or SHA digest (LazyLibrary), so
// the programs do not link it.
#ifndef LIBCRYPTO_H
#define LIBCRYPTO_H

#include "LazyLibrary.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

class LibCrypto
{
public:
    static constexpr const char *Soname = "libcrypto.so.3";

    // The binding every digest shares, made at the first call (from any
    // thread, once) and kept for the process.
    static const LibCrypto &instance();

    // A binding of its own to the library soname (tests bind to one that is missing).
    explicit LibCrypto(const char *soname);

    // Empty when every function below is bound; else one line: "MD5 and SHA
    // digests cannot be computed: ...".
    const QString &problem() const { return m_library.problem(); }

    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex = nullptr;
    decltype(&::EVP_DigestUpdate) EVP_DigestUpdate = nullptr;
    decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex = nullptr;
    decltype(&::EVP_md5) EVP_md5 = nullptr;
    decltype(&::EVP_sha1) EVP_sha1 = nullptr;
    decltype(&::EVP_sha256) EVP_sha256 = nullptr;
    decltype(&::OPENSSL_thread_stop) OPENSSL_thread_stop = nullptr;

private:
    LazyLibrary m_library;
};

#endif
