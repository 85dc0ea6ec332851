// Every test program works in a scratch folder of its own: before main()
// runs (so before a QApplication or anything else reads them), its home,
// settings, data, cache, runtime and temporary folders are pointed into a
// fresh folder, which is removed when the program ends. A test run by hand
// never reads or writes the user's own ~/.config, and one run by CTest never
// meets what an earlier run left.
//
// The folder is made under $TMPDIR (CTest's environment puts that in the
// build tree's test-home), else /tmp. Run as root, where tests take some
// steps as the user nobody, every user may search it (not list it), and it
// is made under /tmp when $TMPDIR lies where nobody cannot reach.
//
// Built into every test program (the tamaro_test_support target); standard
// C++ and POSIX only, and no allocation the tests of file faults could take
// for the library's.
#include "UnprivilegedSteps.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A path of at most PATH_MAX bytes, without the heap.
struct Path
{
    char text[4096] = {};

    Path() = default;
    Path(const char *first, const char *second = "")
    {
        if (std::snprintf(text, sizeof text, "%s%s", first, second) >= int(sizeof text)) {
            std::fprintf(stderr, "test scratch folder: the path %s%s is too long\n", first, second);
            std::_Exit(1);
        }
    }
};

void makeFolder(const Path &path, mode_t mode)
{
    if (::mkdir(path.text, mode) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "test scratch folder: cannot make %s: %s\n", path.text, std::strerror(errno));
        std::_Exit(1);
    }
    ::chmod(path.text, mode);
}

// Makes path and the folders above it that are missing.
void makeFolders(const Path &path)
{
    Path partial;
    for (std::size_t i = 1; path.text[i] != '\0'; ++i) {
        if (path.text[i] == '/') {
            std::memcpy(partial.text, path.text, i);
            partial.text[i] = '\0';
            ::mkdir(partial.text, 0755);
        }
    }
    ::mkdir(path.text, 0755);
}

int removeEntry(const char *path, const struct stat *, int type, struct FTW *)
{
    if (type == FTW_DP)
        ::rmdir(path);
    else
        ::unlink(path);
    return 0;
}

// Opens the folders a test made read-only, so they can be emptied.
int openUp(const char *path, const struct stat *info, int type, struct FTW *)
{
    if (type == FTW_D || type == FTW_DNR)
        ::chmod(path, (info->st_mode & 07777) | S_IRWXU);
    return 0;
}

class TestScratch
{
public:
    TestScratch()
    {
        const char *tmpdir = std::getenv("TMPDIR");
        Path base(tmpdir && *tmpdir ? tmpdir : "/tmp");
        makeFolders(base);
        const bool root = ::geteuid() == 0;
        if (root && !tamaro_test::othersCanSearch(base.text))
            base = Path("/tmp");
        Path pattern(base.text, "/tamaro-test-XXXXXX");
        if (!::mkdtemp(pattern.text)) {
            std::fprintf(stderr, "test scratch folder: cannot make one in %s: %s\n", base.text, std::strerror(errno));
            std::_Exit(1);
        }
        m_folder = pattern;
        m_owner = ::getpid();
        // Searched, never listed, by the user nobody.
        const mode_t shared = root ? 0711 : 0700;
        ::chmod(m_folder.text, shared);

        // The variable that names each folder, if any, in the order they are made.
        const struct
        {
            const char *folder;
            const char *variable;
            mode_t mode;
        } places[] = {
            {"/home", "HOME", 0700},
            {"/home/.config", "XDG_CONFIG_HOME", 0700},
            {"/home/.local", nullptr, 0700},
            {"/home/.local/share", "XDG_DATA_HOME", 0700},
            {"/home/.local/state", "XDG_STATE_HOME", 0700},
            {"/home/.cache", "XDG_CACHE_HOME", 0700},
            {"/runtime", "XDG_RUNTIME_DIR", 0700},
            {"/tmp", "TMPDIR", shared},
        };
        for (const auto &place : places) {
            const Path folder(m_folder.text, place.folder);
            makeFolder(folder, place.mode);
            if (place.variable)
                ::setenv(place.variable, folder.text, 1);
        }
    }

    ~TestScratch()
    {
        // Only the program that made it: a child forked by a test that ends
        // through exit() leaves it to its parent.
        if (::getpid() != m_owner)
            return;
        ::nftw(m_folder.text, openUp, 16, FTW_PHYS);
        ::nftw(m_folder.text, removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    TestScratch(const TestScratch &) = delete;
    TestScratch &operator=(const TestScratch &) = delete;

private:
    Path m_folder;
    pid_t m_owner = 0;
};

// Made before the program's other objects of static duration, removed after them.
TestScratch scratch __attribute__((init_priority(101)));

} // namespace
