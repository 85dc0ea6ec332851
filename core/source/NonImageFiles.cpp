/*
 * Decides from the last extension of a file name alone whether the file is passed over as not an
 * image, looking the lowered extension up in a sorted table.
 */
#include "NonImageFiles.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// In lower case and in byte order, for a binary search.
constexpr std::array<std::string_view, 47> extensions = {
    "aps", "bmp", "bps", "cfg", "crc", "csv", "dat", "diz", "doc", "docx", "epub", "gif", "htm",
    "html", "ico", "ini", "ips", "jpeg", "jpg", "json", "log", "md", "md5", "nfo", "odt", "pdf",
    "png", "ppf", "rtf", "sfv", "sha1", "sha256", "sha512", "svg", "tif", "tiff", "tsv", "txt",
    "ups", "url", "vcdiff", "webp", "xdelta", "xml", "xps", "yaml", "yml",
};

} // namespace

bool NonImageFiles::matches(QByteArrayView fileName)
{
    // binary_search needs the table sorted, so an entry added out of order fails the build.
    static_assert(std::is_sorted(extensions.begin(), extensions.end()));
    // With no slash, lastIndexOf gives -1 and the slice starts at 0, so the whole name is used.
    const qsizetype slash = fileName.lastIndexOf('/');
    const QByteArrayView name = fileName.sliced(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // A name that is all extension (".txt") has none: a hidden file's name.
    if (dot <= 0 || dot + 1 == name.size())
        return false;
    // For "Game.TXT" this gives "txt", which is found; for "set.tar.gz" it gives "gz", which is
    // not.
    const QByteArray extension = name.sliced(dot + 1).toByteArray().toLower();
    return std::binary_search(extensions.begin(), extensions.end(),
                              std::string_view(extension.constData(), std::size_t(extension.size())));
}

QString NonImageFiles::kinds()
{
    return QStringLiteral("text, pictures, documents, DATs, checksum lists, patches");
}
