// What the registry class needs from a registry: the operations of the Windows
// ANSI registry functions, with their result codes (RegResult, RegistryCodes.h).
//
// Key paths, value names and text data are bytes in the system's 8-bit code
// page (the ANSI code page on Windows, UTF-8 elsewhere). A key path is a list of
// names separated by "\"; the empty path is the parent key itself.
#ifndef REGISTRYSTORE_H
#define REGISTRYSTORE_H

#include <QByteArray>

#include <cstdint>
#include <memory>

class RegistryStore
{
public:
    // An open key, or a predefined root (HKEY_CLASSES_ROOT...) by its 32-bit value.
    using Handle = std::uintptr_t;

    virtual ~RegistryStore() = default;

    // Opens parent\subKey with the access rights of mask (KEY_QUERY_VALUE...).
    // On success key is a handle that the caller closes with closeKey.
    virtual int32_t openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) = 0;
    // Opens parent\subKey, creating every missing key on the way (an empty class
    // name, non-volatile, default security).
    virtual int32_t createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key) = 0;
    // Releases a handle from openKey or createKey.
    virtual int32_t closeKey(Handle key) = 0;
    // Deletes parent\subKey, which must have no subkeys.
    virtual int32_t deleteKey(Handle parent, const QByteArray &subKey) = 0;

    // Without data: sets type and size (in bytes) of the named value. With data:
    // size is the capacity on entry; when the value fits, data receives its bytes
    // and size their count, else the result is RegResult::MoreData with size set
    // to the count needed and data untouched. The empty name is the unnamed value.
    virtual int32_t queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data, uint32_t &size) = 0;
    // Stores data as the named value with the given type, replacing any value of that name.
    virtual int32_t setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data) = 0;
    virtual int32_t deleteValue(Handle key, const QByteArray &name) = 0;

    // The length in bytes, without terminator, of the key's longest value name.
    virtual int32_t queryLongestValueName(Handle key, uint32_t &length) = 0;
    // The name of the value at index (0 first, in the key's own order). capacity
    // counts bytes including a terminator: a longer name gives RegResult::MoreData.
    // Past the last value: RegResult::NoMoreItems.
    virtual int32_t enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) = 0;
    // The same for the key's direct subkeys.
    virtual int32_t enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name) = 0;

    // The store the program uses, shared by every registry object: the Windows
    // registry on Windows, the per-user store file (FileRegistryStore) elsewhere.
    static std::shared_ptr<RegistryStore> programStore();
};

#endif
