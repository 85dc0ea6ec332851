/*
 * Maps each ImageReport field to a snake_case JSON key. The optional parts become null or are left
 * out, so a reader can tell "not asked for" from "asked for, none found".
 */
#include "ImageReportJson.h"

#include "DatMatchReport.h"
#include "ImageReport.h"

#include <QJsonValue>

namespace {

QString hex(QByteArrayView bytes)
{
    // Raw bytes become lower-case hexadecimal, two digits per byte, so the 20 title bytes give 40
    // characters.
    return QString::fromLatin1(bytes.toByteArray().toHex());
}

} // namespace

QJsonObject ImageReportJson::json(const ImageReport &report, const DatSet &dats)
{
    // Checksums and digests are held as Latin-1 bytes and turned into strings as they are.
    const auto text = [](const QByteArray &latin1) { return QString::fromLatin1(latin1); };
    QJsonObject facts;
    facts.insert(QStringLiteral("size"), report.size);
    facts.insert(QStringLiteral("size_text"), report.sizeText);
    facts.insert(QStringLiteral("header_offset"), report.headerOffset);
    facts.insert(QStringLiteral("title"), report.title);
    facts.insert(QStringLiteral("title_shift_jis"), report.titleShiftJis);
    facts.insert(QStringLiteral("title_hex"), hex(report.titleBytes));
    facts.insert(QStringLiteral("title_romaji"), report.titleRomaji);
    facts.insert(QStringLiteral("maker"), report.maker);
    // An unknown code gives JSON null rather than an empty string.
    facts.insert(QStringLiteral("maker_name"), report.makerName ? QJsonValue(*report.makerName) : QJsonValue());
    facts.insert(QStringLiteral("maker_homebrew"), report.makerHomebrew);
    facts.insert(QStringLiteral("rom_id"), report.romId);
    facts.insert(QStringLiteral("version"), report.version);
    facts.insert(QStringLiteral("version_text"), report.versionText);
    facts.insert(QStringLiteral("reserved_hex"), hex(report.reservedBytes));
    facts.insert(QStringLiteral("reserved_byte"), report.reservedByte);
    facts.insert(QStringLiteral("checksum_with_header"), text(report.checksumWithHeader));
    facts.insert(QStringLiteral("checksum_without_header"), text(report.checksumWithoutHeader));
    // These qint64 values are stored as JSON numbers, which are doubles and exact up to 2^53, far
    // beyond any image size.
    facts.insert(QStringLiteral("mirror_part"), report.mirrorPart);
    facts.insert(QStringLiteral("mirror_copies"), report.mirrorCopies);
    // The four digest keys are present only when digests were computed; their absence means they
    // were not asked for.
    if (const std::optional<RomDigests> &digests = report.digests) {
        facts.insert(QStringLiteral("crc32"), text(digests->crc32));
        facts.insert(QStringLiteral("md5"), text(digests->md5));
        facts.insert(QStringLiteral("sha1"), text(digests->sha1));
        facts.insert(QStringLiteral("sha256"), text(digests->sha256));
    }
    if (report.datSearched) {
        // A search with no match gives "dat_match": null, while no search leaves the key out
        // entirely.
        facts.insert(QStringLiteral("dat_match"),
                     report.datMatch ? QJsonValue(DatMatchReport::json(*report.datMatch, dats)) : QJsonValue());
    }
    return facts;
}
