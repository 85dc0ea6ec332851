/*
 * Opens a shared library with dlopen and looks up its functions with dlsym, turning the first
 * failure into the single line that problem() returns.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char *soname, const QString &unavailable) : m_unavailable(unavailable)
{
    // Every function resolved at once: a library too old shows here, not at
    // its first call.
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        fail(dlerror());
}

void *LazyLibrary::symbol(const char *name)
{
    if (!m_handle)
        return nullptr;
    // Clears any earlier error, so the dlerror() read after a null lookup describes this lookup.
    dlerror();
    void *address = dlsym(m_handle, name);
    if (!address) {
        const char *error = dlerror();
        // Only the first failure is kept, whether the library failed to open or a function was
        // missing.
        if (m_problem.isEmpty())
            fail(error ? error : QByteArray(QByteArrayLiteral("no function ") + name).constData());
    }
    return address;
}

void LazyLibrary::fail(const char *error)
{
    QString reason = QString::fromLocal8Bit(error ? error : "unknown error");
    reason.replace(u'\n', u' ');
    m_problem = m_unavailable + QStringLiteral(": ") + reason;
}
