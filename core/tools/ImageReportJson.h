// The report of one image as a JSON object: the fields `tamaro info --json`
// gives for each image, and the collection's export for each image row. The
// README lists them; every front end that writes them goes through here.
#ifndef IMAGEREPORTJSON_H
#define IMAGEREPORTJSON_H

#include <QJsonObject>

class DatSet;
class ImageReport;

class ImageReportJson
{
public:
    // Every field of report but the file's name, which each front end adds its
    // own way ("path"): "size", "size_text", "header_offset", "title",
    // "title_shift_jis", "title_hex", "title_romaji", "maker", "maker_name"
    // (null for an unknown code), "maker_homebrew", "rom_id", "version",
    // "version_text", "reserved_hex", "reserved_byte", "checksum_with_header",
    // "checksum_without_header", "mirror_part", "mirror_copies"; with the
    // digests "crc32", "md5", "sha1", "sha256"; when DATs were searched
    // "dat_match" (DatMatchReport::json() of the match in dats, or null).
    static QJsonObject json(const ImageReport &report, const DatSet &dats);
};

#endif
