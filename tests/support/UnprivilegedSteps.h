// Steps a test takes without root's right to read and write any file: as the
// user nobody when the tests run as root (as CI runs them), as the user who
// runs them otherwise. Root reads a file whose mode refuses it, so a check of
// "permission denied" taken as root would test nothing.
//
// Standard C++ and POSIX (Linux for the file-system user), without the heap.
#ifndef UNPRIVILEGEDSTEPS_H
#define UNPRIVILEGEDSTEPS_H

#include <limits.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tamaro_test {

constexpr uid_t nobodyUser = 65534;
constexpr gid_t nobodyGroup = 65534;

inline bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// Whether every folder from the root down to path may be searched by others,
// so that the user nobody reaches what lies in it.
inline bool othersCanSearch(const char *path)
{
    char folder[PATH_MAX];
    if (!::realpath(path, folder))
        return false;
    for (;;) {
        struct stat info;
        if (::stat(folder, &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        char *slash = std::strrchr(folder, '/');
        if (!slash || (slash == folder && folder[1] == '\0'))
            return slash != nullptr;
        slash[slash == folder ? 1 : 0] = '\0';
    }
}

// For its lifetime, the calling thread's file access is checked as the user
// nobody's when the tests run as root (Linux's file-system user and group);
// the process's other threads, and its children, stay root. Root's
// supplementary groups stay too: a file meant to be refused gives its group
// nothing. Run as another user, it changes nothing. ok() is false when the
// change did not take.
class UnprivilegedFileAccess
{
public:
    UnprivilegedFileAccess()
    {
        if (!runningAsRoot())
            return;
        ::setfsgid(nobodyGroup);
        ::setfsuid(nobodyUser);
        // An id that is not valid changes nothing and gives the one in effect.
        m_ok = ::setfsuid(uid_t(-1)) == int(nobodyUser);
    }
    ~UnprivilegedFileAccess()
    {
        if (!runningAsRoot())
            return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

    bool ok() const { return m_ok; }

private:
    bool m_ok = true;
};

} // namespace tamaro_test

#endif
