// The Windows registry, through the ANSI registry functions of advapi32.
#ifndef WINDOWSREGISTRYSTORE_H
#define WINDOWSREGISTRYSTORE_H

#ifdef _WIN32

#include "RegistryStore.h"

// Each override makes one ANSI registry call and returns its Windows result code as is. Handles
// from openKey and createKey must be released with closeKey.
class WindowsRegistryStore : public RegistryStore
{
public:
    int32_t openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override;
    int32_t createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) override;
    int32_t closeKey(Handle key) override;
    int32_t deleteKey(Handle parent, const QByteArray &subKey) override;
    // Passing null data asks only for the type and size. When the buffer is too small, type and
    // size are still set so the caller can retry with the reported size, and data is left
    // unchanged.
    int32_t queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data, uint32_t &size) override;
    int32_t setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data) override;
    int32_t deleteValue(Handle key, const QByteArray &name) override;
    int32_t queryLongestValueName(Handle key, uint32_t &length) override;
    int32_t enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override;
    int32_t enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) override;
};

#endif

#endif
