// The program's one image buffer and the count of its valid bytes.
#ifndef ROMIMAGE_H
#define ROMIMAGE_H

#include <cstdint>
#include <memory>

class RomImage
{
public:
    // 32 Mbit: the largest image the program holds.
    static constexpr int32_t RomCapacity = 0x400000;
    // One megabit in bytes.
    static constexpr int32_t BytesPerMbit = 131072;

    // Allocates the RomCapacity bytes once; later calls keep the buffer.
    void allocate();
    void release();
    bool isAllocated() const { return bytes != nullptr; }

    // The image from its first byte; RomCapacity bytes once allocated.
    std::unique_ptr<uint8_t[]> bytes;
    // Valid bytes counted from the start. A loaded image has 545 to RomCapacity;
    // after a failed load it is 1.
    int32_t length = 0;
};

#endif
