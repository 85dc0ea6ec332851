// Small helpers on file names, shared by the image reader and writer.
#ifndef TAMARO_ROMFILEPATH_H
#define TAMARO_ROMFILEPATH_H

#include <string>

namespace tamaro {

// The folder part of path: "." for a bare name, the root for a name directly
// under it, and path itself when it ends in a separator (it then names a folder).
std::string folderOf(const std::string &path);

// The last component of path (empty when path ends in a separator).
std::string nameOf(const std::string &path);

// True when path names an existing folder (following links).
bool isFolder(const std::string &path);

// Joins a folder and a name with one separator.
std::string joinPath(const std::string &folder, const std::string &name);

} // namespace tamaro

#endif
