/*
 * Builds the program's store once, on the first call, and gives every caller the same shared
 * pointer: the Windows registry, or elsewhere a file store.
 */
#include "RegistryStore.h"

#ifdef _WIN32
#include "WindowsRegistryStore.h"
#else
#include "FileRegistryStore.h"
#endif

std::shared_ptr<RegistryStore> RegistryStore::programStore()
{
#ifdef _WIN32
    static const std::shared_ptr<RegistryStore> store = std::make_shared<WindowsRegistryStore>();
#else
    static const std::shared_ptr<RegistryStore> store = std::make_shared<FileRegistryStore>(
        FileRegistryStore::defaultPath(), FileRegistryStore::defaultFontFolder());
#endif
    return store;
}
