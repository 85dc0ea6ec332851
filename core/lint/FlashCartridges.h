// The flash cartridges homebrew authors write their images to: how large an
// image each holds and the size it wants the image mirrored up to.
#ifndef FLASHCARTRIDGES_H
#define FLASHCARTRIDGES_H

#include <QString>
#include <QStringView>

#include <optional>
#include <span>

struct FlashCartridge
{
    QStringView name;    // as listed; looked up without regard to case
    qint64 capacity;     // the largest image it holds, in bytes
    qint64 minimumSize;  // a smaller image is mirrored up to this size
    QStringView needs;   // one line on what it takes
};

class FlashCartridges
{
public:
    // Every cartridge, in the order listed.
    static std::span<const FlashCartridge> rows();
    // The cartridge of this name, compared without regard to case; nullptr when none.
    static const FlashCartridge *find(QStringView name);

    // The size an image of imageSize bytes is padded to for the cartridge: the
    // cartridge's minimum size, or the image's own size when that is larger.
    // An image larger than the cartridge holds gives nothing, with *error set
    // to one line naming both sizes.
    static std::optional<qint64> paddedSize(const FlashCartridge &cartridge, qint64 imageSize, QString *error);
};

#endif
