// Binds the library's exports by name from the libTamaro.so built beside the
// test, the way the program does, so a missing or mis-declared export fails.
#ifndef TAMAROEXPORTS_H
#define TAMAROEXPORTS_H

#include "Tamaro.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <linux/limits.h>
#include <unistd.h>

#include <string>

namespace tamaro_test {

inline std::string libraryPath()
{
    char self[PATH_MAX] = {};
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, size > 0 ? size_t(size) : 0);
    return path.substr(0, path.rfind('/') + 1) + "libTamaro.so";
}

inline void *libraryHandle()
{
    static void *handle = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The export called name, typed like its declaration in Tamaro.h (the test
// does not link the library):  auto load = TAMARO_EXPORT(LoadVbRom);
template<typename Function>
Function *exported(const char *name)
{
    void *handle = libraryHandle();
    if (!handle) {
        ADD_FAILURE() << "cannot load " << libraryPath() << ": " << dlerror();
        return nullptr;
    }
    void *symbol = dlsym(handle, name);
    if (!symbol)
        ADD_FAILURE() << "libTamaro.so has no export " << name;
    return reinterpret_cast<Function *>(symbol);
}

} // namespace tamaro_test

#define TAMARO_EXPORT(name) (tamaro_test::exported<decltype(::name)>(#name))

#endif
