/*
 * Owns the single image buffer: allocate() takes RomCapacity bytes once, reserve() can grow it for
 * read-only images up to ReadCapacity, and release() frees it and zeroes length and capacity.
 */
#include "RomImage.h"

#include "Tamaro.h"

#include <algorithm>

// The library's loader fills this buffer: both must mean the same size.
static_assert(RomImage::RomCapacity == TAMARO_ROM_CAPACITY);

void RomImage::allocate()
{
    if (!bytes) {
        bytes = std::make_unique_for_overwrite<uint8_t[]>(RomCapacity);
        m_capacity = RomCapacity;
    }
}

bool RomImage::reserve(int32_t size)
{
    if (size > ReadCapacity)
        return false;
    if (bytes && size <= m_capacity)
        return true;
    // The buffer is never smaller than RomCapacity, so a later load still fits.
    bytes = std::make_unique_for_overwrite<uint8_t[]>(std::max(size, RomCapacity));
    m_capacity = std::max(size, RomCapacity);
    return true;
}

void RomImage::release()
{
    bytes.reset();
    length = 0;
    m_capacity = 0;
}
