// The program's one image buffer and the count of its valid bytes.
#ifndef ROMIMAGE_H
#define ROMIMAGE_H

#include <QByteArrayView>

#include <cstdint>
#include <memory>

class RomImage
{
public:
    // 32 Mbit: the largest image the program holds.
    static constexpr int32_t RomCapacity = 0x400000;
    // 128 Mbit: the console's whole ROM address space, the largest image the
    // commands that only read an image take (read by the core, not the library).
    static constexpr int32_t ReadCapacity = 0x1000000;
    // One megabit in bytes.
    static constexpr int32_t BytesPerMbit = 131072;

    // Allocates the RomCapacity bytes once; later calls keep the buffer.
    void allocate();
    void release();
    // Makes room for size bytes, at most ReadCapacity, keeping the buffer when
    // it is large enough already (the bytes are not kept when it grows).
    // Returns false, changing nothing, when size is larger than ReadCapacity.
    bool reserve(int32_t size);
    // The bytes the buffer holds: RomCapacity once allocated, more after reserve().
    int32_t capacity() const { return m_capacity; }
    bool isAllocated() const { return bytes != nullptr; }
    // The valid bytes; none without a buffer.
    QByteArrayView view() const { return bytes ? QByteArrayView(bytes.get(), length) : QByteArrayView(); }

    // The image from its first byte; RomCapacity bytes once allocated.
    std::unique_ptr<uint8_t[]> bytes;
    // Valid bytes counted from the start. A loaded image has 545 to RomCapacity;
    // after a failed load it is 1.
    int32_t length = 0;

private:
    int32_t m_capacity = 0;
};

#endif
