// A patch file of any of the three formats, told by its first bytes: read,
// described and applied the same way; and the making of one.
#ifndef PATCH_H
#define PATCH_H

#include "BpsReader.h"
#include "IpsReader.h"
#include "PatchInfo.h"
#include "UpsReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>

class Patch
{
public:
    // Reads a patch of any format. Nothing, with *error set to one line, when
    // the bytes are no patch ("not a patch: ...") or a damaged one.
    static std::optional<Patch> read(QByteArrayView bytes, QString *error);

    const PatchInfo &info() const;
    // The target made from source, checking nothing the caller can check with
    // info() (sizes, CRC32s). Nothing, with *error set to one line, when the
    // patch cannot be applied to this source at all or the target would be
    // larger than PatchNumbers::MaxImageSize.
    std::optional<QByteArray> apply(QByteArrayView source, QString *error) const;

    // The patch of format from source to target (each at most
    // PatchNumbers::MaxImageSize). Nothing, with *error set to one line, when
    // the format cannot carry the change.
    static std::optional<QByteArray> make(PatchInfo::Format format, QByteArrayView source, QByteArrayView target,
                                          QString *error);

    // The format a name gives: "bps", "ips", "ups" in any case, as an option
    // or a file name's extension; nothing for any other.
    static std::optional<PatchInfo::Format> formatNamed(QStringView name);

private:
    std::variant<IpsReader, UpsReader, BpsReader> m_reader;

    explicit Patch(std::variant<IpsReader, UpsReader, BpsReader> reader) : m_reader(std::move(reader)) {}
};

#endif
