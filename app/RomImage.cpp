/*
 * Owns the image buffer, allocated uninitialised at full capacity, and its used length.
 */
#include "RomImage.h"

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
