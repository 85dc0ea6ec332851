/*
 * Splits and joins path strings, touching the file system only in isFolder, which asks the OS
 * whether a folder exists. On Windows both slashes separate and a leading drive such as "C:" stays
 * with the folder part; elsewhere only '/' separates.
 */
#include "RomFilePath.h"

#ifdef _WIN32
#  include <windows.h>
#else
#  include <sys/stat.h>
#endif

namespace tamaro {

namespace {

#ifdef _WIN32
constexpr const char *separators = "/\\";
constexpr char separator = '\\';

// Length of a leading drive ("C:"), which stays with the folder part.
std::string::size_type driveLength(const std::string &path)
{
    // Only the second character is checked, so "C:x.img" gives 2 and "ab" gives 0.
    return path.size() >= 2 && path[1] == ':' ? 2 : 0;
}
#else
constexpr const char *separators = "/";
constexpr char separator = '/';

std::string::size_type driveLength(const std::string &)
{
    return 0;
}
#endif

} // namespace

std::string folderOf(const std::string &path)
{
    const auto drive = driveLength(path);
    const auto last = path.find_last_of(separators);
    // A bare name has no folder: "C:x.img" gives "C:", "x.img" gives ".".
    if (last == std::string::npos || last < drive)
        return drive ? path.substr(0, drive) : std::string(".");
    if (last + 1 == path.size())
        return path;
    // Keep the separator of a root folder ("/", "C:\").
    return path.substr(0, last == drive ? last + 1 : last);
}

std::string nameOf(const std::string &path)
{
    const auto drive = driveLength(path);
    const auto last = path.find_last_of(separators);
    if (last == std::string::npos || last < drive)
        return path.substr(drive);
    // For "a/" this is empty.
    return path.substr(last + 1);
}

bool isFolder(const std::string &path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    const char last = folder.back();
    if (std::string(separators).find(last) != std::string::npos)
        return folder + name;
#ifdef _WIN32
    // "C:" joined with "x" stays "C:x", relative to that drive.
    if (folder.size() == 2 && last == ':')
        return folder + name;
#endif
    return folder + separator + name;
}

} // namespace tamaro
