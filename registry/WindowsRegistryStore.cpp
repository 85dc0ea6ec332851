/*
 * Implements RegistryStore on the ANSI registry functions, and only on Windows. Each method turns
 * the integer handle into an HKEY with toHkey and passes names as NUL-terminated bytes. It returns
 * the Windows result code unchanged, and output arguments are written only on the outcomes each
 * method checks. Handles that come back from openKey and createKey are pointer bits held in the
 * integer, and each must go back through closeKey.
 */
#include "WindowsRegistryStore.h"

#ifdef _WIN32

#include <windows.h>

#include <algorithm>

namespace {

// The predefined roots travel as their 32-bit values; Windows sign-extends them to a handle.
HKEY toHkey(RegistryStore::Handle handle)
{
    // Only the seven root codes are sign-extended. On 64-bit Windows, 0x80000000 becomes
    // 0xFFFFFFFF80000000, the predefined HKEY_CLASSES_ROOT handle. Any other value is taken as the
    // pointer bits that fromHkey stored.
    if (handle >= 0x80000000u && handle <= 0x80000006u)
        return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(static_cast<DWORD>(handle))));
    return reinterpret_cast<HKEY>(handle);
}

RegistryStore::Handle fromHkey(HKEY key)
{
    return reinterpret_cast<RegistryStore::Handle>(key);
}

} // namespace

int32_t WindowsRegistryStore::openKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key)
{
    HKEY opened = nullptr;
    // constData ends at the first NUL, so a name holding a NUL reaches Windows cut short. key is
    // left untouched unless the call succeeds.
    const LONG result = RegOpenKeyExA(toHkey(parent), subKey.constData(), 0, access, &opened);
    if (result == ERROR_SUCCESS)
        key = fromHkey(opened);
    return result;
}

int32_t WindowsRegistryStore::createKey(Handle parent, const QByteArray &subKey, uint32_t access, Handle &key)
{
    HKEY created = nullptr;
    DWORD disposition = 0;
    // RegCreateKeyExA takes a non-const class pointer, hence a writable empty array rather than a
    // literal. The disposition (created or opened) is not passed on.
    char noClass[] = "";
    const LONG result = RegCreateKeyExA(toHkey(parent), subKey.constData(), 0, noClass, REG_OPTION_NON_VOLATILE,
                                        access, nullptr, &created, &disposition);
    if (result == ERROR_SUCCESS)
        key = fromHkey(created);
    return result;
}

int32_t WindowsRegistryStore::closeKey(Handle key)
{
    return RegCloseKey(toHkey(key));
}

int32_t WindowsRegistryStore::deleteKey(Handle parent, const QByteArray &subKey)
{
    return RegDeleteKeyA(toHkey(parent), subKey.constData());
}

int32_t WindowsRegistryStore::queryValue(Handle key, const QByteArray &name, uint32_t &type, QByteArray *data,
                                         uint32_t &size)
{
    DWORD storedType = 0;
    // With data null, both the buffer and the size are zero, so Windows only reports the type and
    // the size it needs. With data, size gives the capacity in bytes.
    DWORD bytes = data ? size : 0;
    QByteArray buffer;
    if (data)
        buffer.resize(static_cast<qsizetype>(std::max<DWORD>(bytes, 1)));
    const LONG result = RegQueryValueExA(toHkey(key), name.constData(), nullptr, &storedType,
                                         data ? reinterpret_cast<BYTE *>(buffer.data()) : nullptr, &bytes);
    // ERROR_MORE_DATA still gives the type and the needed size, which lets the caller retry with a
    // larger buffer; data stays as it was.
    if (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        type = storedType;
        size = bytes;
    }
    if (result == ERROR_SUCCESS && data) {
        // The buffer is cut to the bytes Windows actually wrote.
        buffer.resize(static_cast<qsizetype>(bytes));
        *data = buffer;
    }
    return result;
}

int32_t WindowsRegistryStore::setValue(Handle key, const QByteArray &name, uint32_t type, const QByteArray &data)
{
    return RegSetValueExA(toHkey(key), name.constData(), 0, type, reinterpret_cast<const BYTE *>(data.constData()),
                          static_cast<DWORD>(data.size()));
}

int32_t WindowsRegistryStore::deleteValue(Handle key, const QByteArray &name)
{
    return RegDeleteValueA(toHkey(key), name.constData());
}

int32_t WindowsRegistryStore::queryLongestValueName(Handle key, uint32_t &length)
{
    DWORD longest = 0;
    // Only the longest value name is asked for. Under the rule below, 100 characters become 400
    // bytes, and the largest name, 16383 characters, becomes 65532 bytes, just under the 65535
    // cap.
    const LONG result = RegQueryInfoKeyA(toHkey(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &longest, nullptr, nullptr, nullptr);
    // The length counts characters; in a multibyte code page a name may need
    // several bytes for each, so leave room for them.
    if (result == ERROR_SUCCESS)
        length = std::min<DWORD>(longest * 4, 65535);
    return result;
}

int32_t WindowsRegistryStore::enumValue(Handle key, uint32_t index, uint32_t capacity, QByteArray &name)
{
    // capacity counts the terminating NUL; the buffer has at least one byte.
    QByteArray buffer(static_cast<qsizetype>(std::max<uint32_t>(capacity, 1)), '\0');
    // length goes in as the capacity. On success it comes back as the name's length without the
    // NUL, so left(length) drops the terminator. A name that does not fit fails, and name is left
    // as it was.
    DWORD length = capacity;
    const LONG result =
        RegEnumValueA(toHkey(key), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS)
        name = buffer.left(static_cast<qsizetype>(length));
    return result;
}

int32_t WindowsRegistryStore::enumKey(Handle key, uint32_t index, uint32_t capacity, QByteArray &name)
{
    QByteArray buffer(static_cast<qsizetype>(std::max<uint32_t>(capacity, 1)), '\0');
    // RegEnumKeyA reports no length, so the name ends at the first NUL in the zero-filled buffer.
    // The name is the whole buffer only when no NUL is found.
    const LONG result = RegEnumKeyA(toHkey(key), index, buffer.data(), capacity);
    if (result == ERROR_SUCCESS) {
        const qsizetype end = buffer.indexOf('\0');
        name = end < 0 ? buffer : buffer.left(end);
    }
    return result;
}

#endif
