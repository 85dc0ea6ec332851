// Images and DAT entries the collection's tests (the core's and the window's)
// build their folders and DATs from.
#ifndef COLLECTIONTESTSUPPORT_H
#define COLLECTIONTESTSUPPORT_H

#include "RomDigests.h"
#include "RomImageBuilder.h"

#include <QByteArray>

#include <cstdint>
#include <string>

namespace collection_test {

// An image of size bytes that is no copy of itself, with its own header fields.
inline QByteArray image(int size, const std::string &title, const std::string &romId, char seed, uint8_t version = 0)
{
    return tamaro_test::RomImageBuilder(std::size_t(size))
        .pattern([seed](std::size_t i) { return seed + i * 7 + i / 251; })
        .fields(title, "01", romId, version)
        .toByteArray();
}

// A Logiqx DAT game for bytes, its ROM named NAME.vb, its serial naming the game code.
inline QByteArray datGame(const QByteArray &name, const QByteArray &bytes, const QByteArray &serial)
{
    const RomDigests d = RomDigests::compute(bytes);
    return "<game name=\"" + name + "\"><rom name=\"" + name + ".vb\" size=\"" + QByteArray::number(bytes.size())
           + "\" crc=\"" + d.crc32 + "\" sha1=\"" + d.sha1 + "\" serial=\"" + serial + "\"/></game>\n";
}

} // namespace collection_test

#endif
