// Allocation of the byte strings that the library hands to its callers.
#ifndef TAMARO_BYTESTRING_H
#define TAMARO_BYTESTRING_H

#include "Tamaro.h"

#include <cstddef>

namespace tamaro {

// A new byte string holding a copy of size bytes from data (data may be null,
// which leaves the bytes zero). Returns null when the memory cannot be had.
TamaroByteString makeByteString(const void *data, std::size_t size);

} // namespace tamaro

#endif
