#include "RomImage.h"

#include "Tamaro.h"

// The library's loader fills this buffer: both must mean the same size.
static_assert(RomImage::RomCapacity == TAMARO_ROM_CAPACITY);

void RomImage::allocate()
{
    if (!bytes)
        bytes = std::make_unique_for_overwrite<uint8_t[]>(RomCapacity);
}

void RomImage::release()
{
    bytes.reset();
    length = 0;
}
