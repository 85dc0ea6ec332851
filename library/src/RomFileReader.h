// Reading a whole image file, without ever creating or blocking on one.
#ifndef TAMARO_ROMFILEREADER_H
#define TAMARO_ROMFILEREADER_H

#include "Tamaro.h"

#include <cstdint>

namespace tamaro {

// One image file opened for reading. The file is closed when the reader goes.
class RomFileReader
{
public:
    RomFileReader() = default;
    ~RomFileReader();
    RomFileReader(const RomFileReader &) = delete;
    RomFileReader &operator=(const RomFileReader &) = delete;

    // Opens path (NUL-terminated, never null) for reading and measures it.
    // LoadOk: the file is open and size() holds its length in bytes.
    // LoadEmpty: the file does not exist but the folder that would hold it does.
    // LoadOpenFailed: anything else (a missing folder, a folder, a device, a
    // FIFO, a name we may not read). Nothing is created and nothing waits.
    TamaroLoadStatus open(const char *path);

    // Length in bytes of the open file, as measured by open().
    std::uint64_t size() const { return m_size; }

    // Reads the first count bytes of the file into destination. False on an
    // input/output error, and also when the file ends before count bytes (it
    // shrank after it was measured). Interrupted reads are retried.
    bool readAll(void *destination, std::uint64_t count);

private:
    void close();

#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    std::uint64_t m_size = 0;
};

} // namespace tamaro

#endif
