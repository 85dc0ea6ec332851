// Folders, image files and helpers shared by the file access tests.
#ifndef TEST_ROMFILESUPPORT_H
#define TEST_ROMFILESUPPORT_H

#include "RomImageBuilder.h"
#include "TamaroExports.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace romfile_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t capacity = TAMARO_ROM_CAPACITY;

// An image of length bytes in a recognisable pattern, with byte 0 non-zero (so
// a failure marker shows) and the five reserved header bytes zero.
inline Bytes makeImage(std::size_t length, std::uint8_t seed = 1)
{
    return tamaro_test::RomImageBuilder(length)
        .pattern([seed](std::size_t i) { return (i * 131 + seed * 7 + (i >> 9)) | (i == 0 ? 1 : 0); })
        .reserved()
        .bytes();
}

inline void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// The bytes of the regular file at path, or nothing when there is none.
inline std::optional<Bytes> readFile(const std::string &path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool exists(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

inline mode_t modeOf(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

// Whether every folder from the root down to path may be searched by others,
// so that a test running a step as another user reaches the files below it.
inline bool othersCanSearch(const std::string &path)
{
    std::error_code error;
    for (fs::path folder = fs::absolute(path, error); !error; folder = folder.parent_path()) {
        struct stat info;
        if (::stat(folder.c_str(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return false;
        if (folder == folder.parent_path())
            return true;
    }
    return false;
}

// A fresh folder under $TMPDIR, removed with everything in it at the end. Run
// as root, where the steps taken as another user (asUnprivileged) could not
// reach a folder under $TMPDIR (a build tree inside root's own home), it is
// made under /tmp instead.
class TempDir
{
public:
    TempDir()
    {
        const char *tmpdir = std::getenv("TMPDIR");
        std::string base = tmpdir && *tmpdir ? tmpdir : "/tmp";
        if (::geteuid() == 0 && !othersCanSearch(base))
            base = "/tmp";
        std::string pattern = base + "/romfile-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempDir()
    {
        if (m_path.empty())
            return;
        std::error_code error;
        // Folders a test made read-only must open up again to be emptied.
        for (auto it = fs::recursive_directory_iterator(m_path, error); !error && it != fs::end(it); it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(m_path, error);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return m_path; }
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }

    // Names of everything in the folder, "." and ".." left out.
    std::set<std::string> entries(const std::string &sub = {}) const
    {
        std::set<std::string> names;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(sub.empty() ? m_path : m_path + "/" + sub, error))
            names.insert(entry.path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

// Runs body without root's right to write anything: as the user "nobody" in a
// child process when we are root, directly otherwise. Returns what body returns
// (0 to 249), or 250 and more when the child could not run it.
inline int asUnprivileged(const std::function<int()> &body)
{
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(250);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return 251;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 252;
}

// Sets the file-size limit for the life of the object, with SIGXFSZ ignored so
// that a write past it fails instead of ending the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old {};
    bool m_set = false;
    sighandler_t m_oldHandler = SIG_DFL;
};

// Ends the test process (a failure, not a hang) should a call block for longer
// than the given number of seconds.
class HangGuard
{
public:
    explicit HangGuard(unsigned seconds) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
};

} // namespace romfile_test

#endif
