// Writing a whole image file so that the old one is replaced in one step.
#ifndef TAMARO_ROMFILEWRITER_H
#define TAMARO_ROMFILEWRITER_H

#include "Tamaro.h"

#include <cstdint>
#include <string>

namespace tamaro {

// Writes an image to a file through a temporary file beside it: the new bytes
// go to a fresh, uniquely named file in the same folder, are flushed to disk,
// and one rename then puts that file in place of the old one. A symbolic link
// is written through to the file it names; the old file's permission bits
// (and, where we may, its owner) are carried over. Only when the folder takes
// no new file but the file itself is writable is the file rewritten in place.
class RomFileWriter
{
public:
    // Writes count bytes from data to path (NUL-terminated, never null).
    // SaveOk: every byte is on disk under that name.
    // SaveOpenFailed: the file cannot be created or is not ours to write (it
    //   is read-only, a folder, a device, or its folder is missing); nothing
    //   was touched.
    // SaveWriteFailed: writing, flushing or replacing failed; the old file is
    //   left as it was and no temporary file remains (a file rewritten in place
    //   may be left partly written).
    static TamaroSaveStatus save(const char *path, const void *data, std::uint64_t count);

    RomFileWriter(const RomFileWriter &) = delete;
    RomFileWriter &operator=(const RomFileWriter &) = delete;

private:
    RomFileWriter() = default;
    // Closes the file still open and removes a temporary file left behind.
    ~RomFileWriter();

    TamaroSaveStatus run(const char *path, const void *data, std::uint64_t count);
    bool createTemporary(const std::string &folder, const std::string &name);
    TamaroSaveStatus writeInPlace(const void *data, std::uint64_t count);
    bool writeAll(const void *data, std::uint64_t count);
    bool flushAndClose();

    std::string m_target;    // the file to replace, links resolved
    std::string m_temporary; // the temporary file while it exists under its own name
    bool m_exists = false;   // whether the target existed before
#ifdef _WIN32
    void *m_handle = nullptr;
    unsigned long m_attributes = 0; // the old file's attributes
#else
    int m_fd = -1;
    unsigned int m_mode = 0;  // the old file's permission bits
    unsigned int m_owner = 0; // its owner and group
    unsigned int m_group = 0;
#endif
};

} // namespace tamaro

#endif
