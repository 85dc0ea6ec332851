// The numbers that the registry class and its stores exchange: the predefined
// root keys, the value type codes, the access rights and the Win32 result codes.
// They carry the Windows values, so the Windows store passes them through.
//
// <windows.h> defines the root and type names as macros. Include this header
// before it, or not at all in the same file: the names are set aside while the
// constants are declared and put back afterwards.
#ifndef REGISTRYCODES_H
#define REGISTRYCODES_H

#include <cstdint>

#ifdef _WIN32
#pragma push_macro("HKEY_CLASSES_ROOT")
#pragma push_macro("HKEY_CURRENT_USER")
#pragma push_macro("HKEY_LOCAL_MACHINE")
#pragma push_macro("HKEY_USERS")
#pragma push_macro("HKEY_PERFORMANCE_DATA")
#pragma push_macro("HKEY_CURRENT_CONFIG")
#pragma push_macro("HKEY_DYN_DATA")
#pragma push_macro("REG_NONE")
#pragma push_macro("REG_SZ")
#pragma push_macro("REG_EXPAND_SZ")
#pragma push_macro("REG_BINARY")
#pragma push_macro("REG_DWORD")
#pragma push_macro("REG_DWORD_BIG_ENDIAN")
#pragma push_macro("REG_LINK")
#pragma push_macro("REG_MULTI_SZ")
#pragma push_macro("KEY_QUERY_VALUE")
#pragma push_macro("KEY_SET_VALUE")
#pragma push_macro("KEY_CREATE_SUB_KEY")
#pragma push_macro("KEY_ENUMERATE_SUB_KEYS")
#pragma push_macro("KEY_NOTIFY")
#pragma push_macro("KEY_CREATE_LINK")
#undef HKEY_CLASSES_ROOT
#undef HKEY_CURRENT_USER
#undef HKEY_LOCAL_MACHINE
#undef HKEY_USERS
#undef HKEY_PERFORMANCE_DATA
#undef HKEY_CURRENT_CONFIG
#undef HKEY_DYN_DATA
#undef REG_NONE
#undef REG_SZ
#undef REG_EXPAND_SZ
#undef REG_BINARY
#undef REG_DWORD
#undef REG_DWORD_BIG_ENDIAN
#undef REG_LINK
#undef REG_MULTI_SZ
#undef KEY_QUERY_VALUE
#undef KEY_SET_VALUE
#undef KEY_CREATE_SUB_KEY
#undef KEY_ENUMERATE_SUB_KEYS
#undef KEY_NOTIFY
#undef KEY_CREATE_LINK
#endif

// Predefined root keys (the 32-bit handle values of Windows). 0 is no key.
inline constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr uint32_t HKEY_USERS = 0x80000003u;
inline constexpr uint32_t HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr uint32_t HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr uint32_t HKEY_DYN_DATA = 0x80000006u;

// Value type codes.
inline constexpr int32_t REG_NONE = 0;
inline constexpr int32_t REG_SZ = 1;
inline constexpr int32_t REG_EXPAND_SZ = 2;
inline constexpr int32_t REG_BINARY = 3;
inline constexpr int32_t REG_DWORD = 4;
inline constexpr int32_t REG_DWORD_BIG_ENDIAN = 5;
inline constexpr int32_t REG_LINK = 6;
inline constexpr int32_t REG_MULTI_SZ = 7;

// Access rights asked for when a key is opened or created.
inline constexpr uint32_t KEY_QUERY_VALUE = 0x0001u;
inline constexpr uint32_t KEY_SET_VALUE = 0x0002u;
inline constexpr uint32_t KEY_CREATE_SUB_KEY = 0x0004u;
inline constexpr uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008u;
inline constexpr uint32_t KEY_NOTIFY = 0x0010u;
inline constexpr uint32_t KEY_CREATE_LINK = 0x0020u;

#ifdef _WIN32
#pragma pop_macro("HKEY_CLASSES_ROOT")
#pragma pop_macro("HKEY_CURRENT_USER")
#pragma pop_macro("HKEY_LOCAL_MACHINE")
#pragma pop_macro("HKEY_USERS")
#pragma pop_macro("HKEY_PERFORMANCE_DATA")
#pragma pop_macro("HKEY_CURRENT_CONFIG")
#pragma pop_macro("HKEY_DYN_DATA")
#pragma pop_macro("REG_NONE")
#pragma pop_macro("REG_SZ")
#pragma pop_macro("REG_EXPAND_SZ")
#pragma pop_macro("REG_BINARY")
#pragma pop_macro("REG_DWORD")
#pragma pop_macro("REG_DWORD_BIG_ENDIAN")
#pragma pop_macro("REG_LINK")
#pragma pop_macro("REG_MULTI_SZ")
#pragma pop_macro("KEY_QUERY_VALUE")
#pragma pop_macro("KEY_SET_VALUE")
#pragma pop_macro("KEY_CREATE_SUB_KEY")
#pragma pop_macro("KEY_ENUMERATE_SUB_KEYS")
#pragma pop_macro("KEY_NOTIFY")
#pragma pop_macro("KEY_CREATE_LINK")
#endif

// Win32 result codes returned by the stores (the values of the ERROR_* names).
namespace RegResult {
inline constexpr int32_t Success = 0;             // ERROR_SUCCESS
inline constexpr int32_t FileNotFound = 2;        // ERROR_FILE_NOT_FOUND: no such key or value
inline constexpr int32_t AccessDenied = 5;        // ERROR_ACCESS_DENIED: right not granted, or refused
inline constexpr int32_t InvalidHandle = 6;       // ERROR_INVALID_HANDLE: not an open key or a root
inline constexpr int32_t InvalidData = 13;        // ERROR_INVALID_DATA
inline constexpr int32_t DiskFull = 112;          // ERROR_DISK_FULL
inline constexpr int32_t InvalidParameter = 87;   // ERROR_INVALID_PARAMETER: a name the store cannot hold
inline constexpr int32_t BadPathname = 161;       // ERROR_BAD_PATHNAME: an empty component inside a key path
inline constexpr int32_t MoreData = 234;          // ERROR_MORE_DATA: the caller's buffer is too small
inline constexpr int32_t NoMoreItems = 259;       // ERROR_NO_MORE_ITEMS: enumeration index past the end
inline constexpr int32_t QuotaLimit = 613;        // ERROR_REGISTRY_QUOTA_LIMIT: the store would grow too large
inline constexpr int32_t BadDb = 1009;            // ERROR_BADDB: the store file cannot be read as a registry
inline constexpr int32_t CantWrite = 1013;        // ERROR_CANTWRITE: the store file could not be written
inline constexpr int32_t KeyDeleted = 1018;       // ERROR_KEY_DELETED: the key of an open handle is gone
} // namespace RegResult

#endif
