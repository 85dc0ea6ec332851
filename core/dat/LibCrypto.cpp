/*
 * Binds the OpenSSL digest functions by name into the members of a LibCrypto, with one shared
 * instance made on first use.
 */
#include "LibCrypto.h"

const LibCrypto &LibCrypto::instance()
{
    static const LibCrypto library(Soname);
    return library;
}

LibCrypto::LibCrypto(const char *soname) : m_library(soname, QStringLiteral("MD5 and SHA digests cannot be computed"))
{
// Each member is bound to the symbol that its own name spells.
#define TAMARO_BIND(name) m_library.bind(name, #name)
    TAMARO_BIND(EVP_MD_CTX_new);
    TAMARO_BIND(EVP_MD_CTX_free);
    TAMARO_BIND(EVP_DigestInit_ex);
    TAMARO_BIND(EVP_DigestUpdate);
    TAMARO_BIND(EVP_DigestFinal_ex);
    TAMARO_BIND(EVP_md5);
    TAMARO_BIND(EVP_sha1);
    TAMARO_BIND(EVP_sha256);
    TAMARO_BIND(OPENSSL_thread_stop);
#undef TAMARO_BIND
}
