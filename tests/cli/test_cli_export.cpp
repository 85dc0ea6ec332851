// The collection's JSON export against tamaro info --json: the same fields
// for the same image, built once in the core.
#include "CliTestSupport.h"

#include "ArchiveTestSupport.h"
#include "CollectionExport.h"
#include "CollectionRow.h"
#include "DatSet.h"
#include "HeaderDocument.h"
#include "ImageSource.h"
#include "RomLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using CliExportTest = CliTest;

TEST_F(CliExportTest, ExportedImagesHaveTheFieldsOfInfoJson)
{
    // The DAT lists one game whose single ROM carries this image's size and SHA-1. So only a file
    // hashing to exactly `known` can match it by hash.
    const QByteArray known = makeImage(2048, "KNOWN", "01", "VKNJ", 1, '\x11');
    const QByteArray dat = "clrmamepro ( name \"Set\" )\ngame ( name \"Known\" serial \"VKNJ\" rom ( name \"known.vb\" size 2048 sha1 "
                           + QCryptographicHash::hash(known, QCryptographicHash::Sha1).toHex() + " ) )\n";
    const QString datPath = write(QStringLiteral("set.dat"), dat);
    QDir().mkpath(path(QStringLiteral("roms")));
    write(QStringLiteral("roms/known.vb"), known);
    write(QStringLiteral("roms/other.vb"), makeImage(4096, "\xB1\xB2\xB3", "ZZ", "V123", 7, '\x22'));
    // The archive holds `known` twice over. The export is expected to mark that doubled image as
    // "mirrored" rather than as a plain match.
    write(QStringLiteral("roms/pair.zip"), makeArchive(TestArchive::Zip, {{"m.vb", known + known}}));
    // A five-byte file. Any entry that info reports with an error is compared only by path and
    // error status in the loop below.
    write(QStringLiteral("roms/short.vb"), "short");
    const QString folder = path(QStringLiteral("roms"));

    // The rows as the collection reads them, one item at a time.
    DatSet dats;
    QString problem;
    // `read` fills `problem` when it returns no value, and the assertion prints it.
    std::optional<DatFile> file = DatFile::read(datPath, &problem);
    ASSERT_TRUE(file) << problem.toStdString();
    dats.add(std::move(*file), datPath);
    RomLibrary library(QStringLiteral(TAMARO_LIBRARY_PATH));
    HeaderDocument document(library);
    QList<CollectionRow> rows;
    // Takes the folder path converted to the local 8-bit file name encoding. `next` yields one
    // item per image until it returns an empty optional, which ends the loop.
    ImageSource source({QFile::encodeName(folder)});
    while (std::optional<ImageSource::Item> item = source.next())
        rows.append(CollectionRow::read(*item, item->name, document, &dats));
    // If the export is not a JSON array, `array()` gives an empty one. The size assertion below
    // then fails instead of indexing out of range.
    const QJsonArray exported = QJsonDocument::fromJson(CollectionExport::json(rows, &dats)).array();

    const CliResult info = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("--hash"),
                                      QStringLiteral("--dat"), datPath, folder});
    const QJsonArray reported = info.json();
    // One entry for each of the four files written to the roms folder.
    ASSERT_EQ(reported.size(), 4) << info.out.toStdString();
    ASSERT_EQ(exported.size(), reported.size());
    // Pairs entries by index, so both sides must list the images in the same order.
    for (qsizetype i = 0; i < reported.size(); ++i) {
        const QJsonObject theirs = reported[i].toObject();
        const QJsonObject ours = exported[i].toObject();
        EXPECT_EQ(ours[u"path"], theirs[u"path"]);
        if (theirs.contains(u"error")) {
            EXPECT_EQ(ours[u"error"][u"status"], theirs[u"error"][u"status"]);
            continue;
        }
        // Every field info gives but its schema number, equal; then the collection's own.
        for (auto it = theirs.begin(); it != theirs.end(); ++it) {
            // Every field info reports must appear in the export with an equal value, except
            // schema. Extra fields in the export are allowed.
            if (it.key() != u"schema") {
                EXPECT_EQ(ours.value(it.key()), it.value()) << theirs[u"path"].toString().toStdString() << ' '
                                                             << it.key().toStdString();
            }
        }
        EXPECT_TRUE(ours.contains(u"lint"));
        EXPECT_TRUE(ours.contains(u"dat_status"));
    }
    // Index 0 is known.vb, an exact hash match. Index 2 is the doubled image from pair.zip. This
    // relies on the order known, other, pair, short.
    EXPECT_EQ(exported[0][u"dat_status"].toString(), QStringLiteral("ok"));
    EXPECT_EQ(exported[2][u"dat_status"].toString(), QStringLiteral("mirrored"));
}

} // namespace
