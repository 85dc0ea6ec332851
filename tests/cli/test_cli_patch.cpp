/*
 * Runs the tamaro patch command end to end through its make, apply and info actions, in text and
 * JSON, over files, pipes, links, FIFOs and archives. CliPatchTest's SetUp writes an original
 * 4096-byte image and, through tamaro set, a copy whose title is changed; every test makes or
 * applies patches between these two and compares results with the stored bytes. makePatch and
 * writeDat write into fixed names in the test directory, so a later call replaces an earlier
 * call's files. Refusals are checked for exit status, a single line on standard error and no
 * output file.
 */
#include "ArchiveTestSupport.h"
#include "CliTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <zlib.h>

#include <sys/stat.h>

namespace {

// As a file argument or as the -o value, "-" stands for standard input or standard output, as the
// pipe test uses it for both.
const QString dash = QStringLiteral("-");

// zlib's CRC32 from a zero start, in lowercase hex padded to eight digits (a CRC of 0x1234 gives
// "00001234"), the spelling the DATs and the expected messages use.
QString crcOf(const QByteArray &bytes)
{
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
    return QString::number(qulonglong(crc), 16).rightJustified(8, QLatin1Char('0'));
}

// Each test gets a fresh directory with game.vb and translated.vb, plus original and modified held
// in memory for byte comparisons.
class CliPatchTest : public CliTest
{
protected:
    // An original image, and the same with its title changed by tamaro set.
    void SetUp() override
    {
        // The loop below rewrites only bytes 0 to 2999, so the header region the title edit
        // touches (from 3552, as the info test shows) keeps the title GAME. The i / 256 term
        // shifts each 256-byte block: byte 0 is 0 but byte 256 is 1792 + 1, which wraps to 1.
        original = makeImage(4096, "GAME");
        // Something for the patches to copy: not one byte repeated.
        for (int i = 0; i < 3000; ++i)
            original[i] = char(i * 7 + i / 256);
        // originalPath is the ROM every apply reads; the tests check that it keeps its bytes.
        originalPath = write(QStringLiteral("game.vb"), original);
        modifiedPath = path(QStringLiteral("translated.vb"));
        // set writes to -o, so game.vb is left as written and modified is read back as the result
        // every apply must give.
        const CliResult set = runTamaro({QStringLiteral("set"), originalPath, QStringLiteral("--title"),
                                         QStringLiteral("MY TRANSLATION"), QStringLiteral("-o"), modifiedPath});
        // An assertion here stops the test, so no case runs against a missing translated.vb.
        ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
        modified = read(modifiedPath);
    }

    // from.vb and to.vb are rewritten on each call, and the format follows the extension of name.
    // The path is returned even when make fails; the EXPECT records the failure without stopping
    // the test.
    QString makePatch(const QString &name, const QByteArray &from, const QByteArray &to)
    {
        const CliResult made = runTamaro({QStringLiteral("patch"), QStringLiteral("make"), write(QStringLiteral("from.vb"), from),
                                          write(QStringLiteral("to.vb"), to), QStringLiteral("-o"), path(name)});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path(name);
    }

    // A Logiqx DAT of the games given by name and image.
    QString writeDat(const QList<std::pair<QByteArray, QByteArray>> &games)
    {
        // Each game gets one rom named after it plus .vb, with only size and CRC; {"Game",
        // original} gives size="4096". The file is always games.dat, so a second call replaces the
        // first.
        QByteArray text = "<?xml version=\"1.0\"?>\n<datafile>\n";
        for (const auto &[game, image] : games)
            text += "<game name=\"" + game + "\"><rom name=\"" + game + ".vb\" size=\"" + QByteArray::number(image.size())
                    + "\" crc=\"" + crcOf(image).toLatin1() + "\"/></game>\n";
        return write(QStringLiteral("games.dat"), text + "</datafile>\n");
    }

    // original is the patch source and modified the only accepted result; the paths name their
    // files on disk.
    QByteArray original;
    QByteArray modified;
    QString originalPath;
    QString modifiedPath;
};

} // namespace

TEST_F(CliPatchTest, MakeThenApplyGivesTheModifiedImageInEachFormat)
{
    // Only the -o extension selects the format here; no --format is given.
    for (const char *extension : {"bps", "ips", "ups"}) {
        const QString patch = path(QStringLiteral("title.") + QLatin1String(extension));
        const CliResult made = runTamaro({QStringLiteral("patch"), QStringLiteral("make"), originalPath, modifiedPath,
                                          QStringLiteral("-o"), patch});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        // The summary's first words name the format in upper case, such as "patch: IPS, ".
        EXPECT_TRUE(made.outText().startsWith(QStringLiteral("patch: %1, ").arg(QString::fromLatin1(extension).toUpper())))
            << made.out.toStdString();
        // A title edit is one IPS record or UPS hunk, told in the singular.
        const QString counted = qstrcmp(extension, "ips") == 0   ? QStringLiteral(" 1 record\n")
                                : qstrcmp(extension, "ups") == 0 ? QStringLiteral(" 1 hunk\n")
                                                                 : QStringLiteral(" actions\n");
        // For BPS only the plural word is checked, not the action count.
        EXPECT_TRUE(made.outText().endsWith(counted)) << made.out.toStdString();
        // A patch under 80 bytes shows that only the change is stored, not the 4096-byte image.
        EXPECT_LT(read(patch).size(), 80) << extension;

        const QString out = path(QStringLiteral("out.vb"));
        // Removing out keeps the previous format's result from passing the dry run's check that
        // nothing was written.
        QFile::remove(out);
        const CliResult dry = runTamaro({QStringLiteral("patch"), QStringLiteral("apply"), originalPath, patch,
                                         QStringLiteral("-o"), out, QStringLiteral("--dry-run")});
        EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
        const CliResult applied =
            runTamaro({QStringLiteral("patch"), QStringLiteral("apply"), originalPath, patch, QStringLiteral("-o"), out});
        EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
        EXPECT_EQ(applied.outText(), QStringLiteral("title: \"GAME\" -> \"MY TRANSLATION\"\n")) << extension;
        // The dry run prints the same change lines as the real run.
        EXPECT_EQ(dry.out, applied.out);
        EXPECT_TRUE(applied.err.isEmpty()) << applied.err.toStdString();
        EXPECT_EQ(read(out), modified) << extension;
        // Applying never changes the ROM it reads.
        EXPECT_EQ(read(originalPath), original);
    }
    // --format wins over the extension; the size change is told.
    const QString grown = path(QStringLiteral("grown.patch"));
    // The grown image is two copies of the original, 8192 bytes, and the .patch extension names no
    // format.
    const QString grownImage = write(QStringLiteral("grown.vb"), original.repeated(2));
    EXPECT_EQ(runTamaro({QStringLiteral("patch"), QStringLiteral("make"), originalPath, grownImage, QStringLiteral("-o"),
                         grown, QStringLiteral("--format"), QStringLiteral("ups")})
                  .exitCode,
              0);
    // The UPS1 magic shows that --format chose UPS.
    EXPECT_TRUE(read(grown).startsWith("UPS1"));
    const CliResult applied = runTamaro({QStringLiteral("patch"), QStringLiteral("apply"), originalPath, grown,
                                         QStringLiteral("-o"), path(QStringLiteral("big.vb"))});
    // Only the size line is expected: no title change is reported for this image.
    EXPECT_EQ(applied.outText(), QStringLiteral("size: 4096 -> 8192\n"));
    EXPECT_EQ(read(path(QStringLiteral("big.vb"))), original.repeated(2));
}

TEST_F(CliPatchTest, RefusalsWriteNothingAndTellOneLine)
{
    // The same title patch in BPS, which records the source it expects, and in IPS.
    const QString bps = makePatch(QStringLiteral("title.bps"), original, modified);
    const QString ips = makePatch(QStringLiteral("title.ips"), original, modified);
    // A patch made for the image padded to twice its size.
    const QString forPadded = makePatch(QStringLiteral("padded.bps"), original.repeated(2), modified.repeated(2));
    // Same size as the original but another title, so the size matches and the CRC does not.
    const QString other = write(QStringLiteral("other.vb"), makeImage(4096, "OTHER"));
    // Four copies of the original, 16384 bytes, which the overdump case reports as 4 copies.
    const QString overdump = write(QStringLiteral("overdump.vb"), original.repeated(4));
    // The IPS header followed at once by the EOF marker: a patch with no records.
    const QString empty = write(QStringLiteral("empty.ips"), "PATCHEOF");
    // Records that change nothing, then a truncation size: nothing of the image is left.
    const QString toNothing = write(QStringLiteral("nothing.ips"), QByteArray("PATCHEOF\0\0\0", 11));
    // The three bytes after EOF are a truncation size, 0x000064 = 100, too short to hold a header.
    const QString toHundred = write(QStringLiteral("hundred.ips"), QByteArray("PATCHEOF\0\0\x64", 11));
    // The BPS file ends in three CRC32s, 12 bytes. Chopping 13 and appending 12 zero bytes drops
    // one byte of the body and zeroes every checksum.
    QByteArray damagedBytes = read(bps);
    damagedBytes.chop(13);
    const QString damaged = write(QStringLiteral("damaged.bps"), damagedBytes + QByteArray(12, '\0'));
    // No refusal may leave this file behind.
    const QString out = path(QStringLiteral("out.vb"));
    // status is the expected exit code: 1 where the input is refused, 2 where the command line is
    // (missing or unknown arguments, output over an input).
    struct Case
    {
        const char *name;
        QStringList arguments;
        int status;
        QString message; // a part of the one line
    };
    // Shared argument pieces; each case adds its own files and options.
    const QStringList apply{QStringLiteral("patch"), QStringLiteral("apply")};
    const QStringList make{QStringLiteral("patch"), QStringLiteral("make")};
    const QStringList toOut{QStringLiteral("-o"), out};
    // The CRC in the first message is crcOf(original), so its spelling must match. The padded
    // patch expects 8192 bytes against 4096, hence "2 copies" and --size 8192.
    const QList<Case> cases{
        {"another image", apply + QStringList{other, bps} + toOut, 1,
         QStringLiteral("the patch expects an image of 4096 bytes with CRC32 %1").arg(crcOf(original))},
        {"an overdump", apply + QStringList{overdump, bps} + toOut, 1,
         QStringLiteral("it is 4 copies of the image the patch expects, an overdump or a padded copy: \"tamaro trim\" makes it")},
        {"a smaller copy", apply + QStringList{originalPath, forPadded} + toOut, 1,
         QStringLiteral("the patch expects 2 copies of it, a padded copy: \"tamaro pad --size 8192\" makes it")},
        {"patched already", apply + QStringList{modifiedPath, bps} + toOut, 1,
         QStringLiteral("the image is already the one the patch makes")},
        {"the ROM as the patch", apply + QStringList{originalPath, originalPath} + toOut, 1,
         QStringLiteral("not a patch: it is the ROM image itself")},
        {"no patch", apply + QStringList{originalPath, other} + toOut, 1, QStringLiteral("not a patch")},
        {"damaged", apply + QStringList{originalPath, damaged} + toOut, 1, QStringLiteral("damaged.bps: the ")},
        {"no records", apply + QStringList{originalPath, empty} + toOut, 1,
         QStringLiteral("the patch holds no records: it changes nothing")},
        {"an empty result", apply + QStringList{originalPath, toNothing, QStringLiteral("--ignore-checksum")} + toOut, 1,
         QStringLiteral("the patched image is 0 bytes, too short to hold a header")},
        {"a result without a header", apply + QStringList{originalPath, toHundred} + toOut, 1,
         QStringLiteral("the patched image is 100 bytes, too short to hold a header")},
        {"missing patch", apply + QStringList{originalPath, path(QStringLiteral("none.bps"))} + toOut, 1,
         QStringLiteral("none.bps: ")},
        {"same images", make + QStringList{originalPath, originalPath, QStringLiteral("--format"), QStringLiteral("ips")} + toOut, 1, QStringLiteral("nothing to patch")},
        {"over the ROM", apply + QStringList{originalPath, bps, QStringLiteral("-o"), originalPath}, 2,
         QStringLiteral("it is the ROM read from")},
        {"over the patch", apply + QStringList{originalPath, bps, QStringLiteral("-o"), bps}, 2,
         QStringLiteral("it is the patch read from")},
        {"no output", apply + QStringList{originalPath, bps}, 2, QStringLiteral("give -o OUT")},
        {"no format", make + QStringList{originalPath, modifiedPath} + toOut, 2,
         QStringLiteral("the extension names no patch format")},
        {"bad format", make + QStringList{originalPath, modifiedPath, QStringLiteral("--format"), QStringLiteral("xdelta")} + toOut,
         2, QStringLiteral("--format: \"xdelta\" is no patch format")},
        {"an option of another action", apply + QStringList{originalPath, bps, QStringLiteral("--json")} + toOut, 2,
         QStringLiteral("--json is not an option of patch apply")},
        {"no action", {QStringLiteral("patch")}, 2, QStringLiteral("give apply ROM PATCH")},
        {"unknown action", {QStringLiteral("patch"), QStringLiteral("undo"), originalPath}, 2,
         QStringLiteral("\"undo\" is no action")},
        {"one file", apply + QStringList{originalPath}, 2, QStringLiteral("takes a ROM and a PATCH")},
    };
    // Every case prints nothing on standard output, exactly one newline on standard error,
    // contains its message part and writes no out.vb.
    for (const Case &c : cases) {
        const CliResult result = runTamaro(c.arguments);
        EXPECT_EQ(result.exitCode, c.status) << c.name << ": " << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty()) << c.name;
        EXPECT_EQ(result.err.count('\n'), 1) << c.name << ": " << result.err.toStdString();
        EXPECT_TRUE(result.errText().contains(c.message)) << c.name << ": " << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
    // No case, including the one naming it as -o, changed the ROM.
    EXPECT_EQ(read(originalPath), original);
    // The patch named as -o in one case still reads in full, as many bytes as its size on disk.
    EXPECT_EQ(read(bps).size(), QFileInfo(bps).size());

    // --ignore-checksum applies anyway, with a warning: the overdump's first
    // copy is all the patch reads.
    const CliResult forced = runTamaro(apply + QStringList{overdump, bps, QStringLiteral("--ignore-checksum")} + toOut);
    // With --ignore-checksum the overdump is patched with status 0 and the checksum mismatch
    // becomes a warning.
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.errText().contains(QStringLiteral("warning: the patch expects an image of 4096 bytes")))
        << forced.err.toStdString();
    // The result equals modified because the patch read only the first copy.
    EXPECT_EQ(read(out), modified);
    // Another image: the result is not the one promised either; both are told.
    const CliResult other2 = runTamaro(apply + QStringList{other, bps, QStringLiteral("--ignore-checksum")} + toOut);
    EXPECT_EQ(other2.exitCode, 0) << other2.err.toStdString();
    // Exactly two warnings: one for the input that does not match, one for the result that is not
    // the one promised.
    EXPECT_EQ(other2.err.count("warning: "), 2) << other2.err.toStdString();
}

TEST_F(CliPatchTest, PipesCarryImagesAndPatches)
{
    // The original comes on standard input and the patch goes to standard output.
    const CliResult made = runTamaroWithInput(
        {QStringLiteral("patch"), QStringLiteral("make"), dash, modifiedPath, QStringLiteral("-o"), dash}, original);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // With no extension to choose from, the patch written to standard output is BPS.
    EXPECT_TRUE(made.out.startsWith("BPS1"));
    EXPECT_TRUE(made.errText().startsWith(QStringLiteral("patch: BPS, "))) << "the summary goes to standard error";
    const QString patch = write(QStringLiteral("piped.bps"), made.out);

    // The ROM from standard input goes to standard output.
    const CliResult applied = runTamaroWithInput({QStringLiteral("patch"), QStringLiteral("apply"), dash, patch}, original);
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    // The patched image written to standard output equals modified byte for byte.
    EXPECT_EQ(applied.out, modified);
    // With the image on standard output, the change line moves to standard error.
    EXPECT_EQ(applied.errText(), QStringLiteral("title: \"GAME\" -> \"MY TRANSLATION\"\n"));
    // The patch from standard input, the image to a file.
    const QString out = path(QStringLiteral("out.vb"));
    // The patch read from standard input gives the same file result.
    const CliResult fromPipe = runTamaroWithInput(
        {QStringLiteral("patch"), QStringLiteral("apply"), originalPath, dash, QStringLiteral("-o"), out}, made.out);
    EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err.toStdString();
    EXPECT_EQ(read(out), modified);
    const CliResult info = runTamaroWithInput({QStringLiteral("patch"), QStringLiteral("info"), dash}, made.out);
    // Info names standard input as "-".
    EXPECT_TRUE(info.outText().startsWith(QStringLiteral("file: -\nformat: BPS\n"))) << info.out.toStdString();

    // Standard output that takes no image, a full disk or a pipe closed by
    // its reader, is told on one line, status 1; no change line is printed.
    const QByteArray ips = makePatch(QStringLiteral("title.ips"), original, modified).toUtf8();
    // 256 copies make a 1 MiB image.
    const QByteArray large = write(QStringLiteral("large.vb"), original.repeated(256)).toUtf8(); // more than a pipe holds
    // The shell suffix sends standard output to /dev/full, where every write fails with no space
    // left.
    const CliResult full = runTamaroBytes({"patch", "apply", large, ips, "-o", "-"}, QStringLiteral("> /dev/full"));
    EXPECT_EQ(full.exitCode, 1);
    // The exact line: the "-" path, the reason in words, and nothing printed before it.
    EXPECT_EQ(full.err.toStdString(), "tamaro: -: the image could not be written to standard output (no space left on device)\n");
    // true exits without reading, so once the pipe's buffer fills the writes fail with a broken
    // pipe.
    const CliResult closed = runTamaroBytes({"patch", "apply", large, ips, "-o", "-"}, QStringLiteral("| true"));
    EXPECT_EQ(closed.err.toStdString(), "tamaro: -: the image could not be written to standard output (broken pipe)\n");
}

TEST_F(CliPatchTest, InfoTellsWhatThePatchHoldsAndWhichDumpItExpects)
{
    // A fixed BPS from the test data with a 32-byte source, 40-byte target, 8 actions and the
    // metadata <m>t</m>.
    const QString fixture = QStringLiteral(TAMARO_TEST_DATA "/patches/actions.bps");
    // These 32 bytes are the fixture's source, so the DAT entry Fixture matches its source CRC.
    const QByteArray source = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    const QString dat = writeDat({{"Fixture", source}, {"Game", original}});
    const QString ips = makePatch(QStringLiteral("title.ips"), original, modified);
    // Two patches in one call print two blocks separated by a blank line; the IPS block names no
    // source.
    const CliResult text = runTamaro({QStringLiteral("patch"), QStringLiteral("info"), fixture, ips, QStringLiteral("--dat"), dat});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The patch CRC covers the file without its last four bytes, which hold that CRC. "writes up
    // to" is 3552 + 14 = 3566: the one record starts at the title's offset and covers the 14 bytes
    // of "MY TRANSLATION".
    EXPECT_EQ(text.out.toStdString(),
              QStringLiteral("file: %1\n"
                             "format: BPS\n"
                             "source size: 32\n"
                             "source crc32: %2\n"
                             "target size: 40\n"
                             "target crc32: %3\n"
                             "patch crc32: %4\n"
                             "actions: 8\n"
                             "metadata: \"<m>t</m>\"\n"
                             "source dat: Fixture (Fixture.vb)\n"
                             "\n"
                             "file: %5\n"
                             "format: IPS\n"
                             "records: 1\n"
                             "writes up to: %6 bytes\n"
                             "source dat: unknown: an IPS patch names no image\n")
                  .arg(fixture, crcOf(source), crcOf(read(QStringLiteral(TAMARO_TEST_DATA "/patches/actions.expected"))),
                       crcOf(read(fixture).chopped(4)), ips)
                  .arg(4096 - 544 + 14) // the titles differ in their first 14 bytes; spaces follow in both
                  .toStdString());

    // Metadata that is not UTF-8 keeps its bytes, escaped, its line marked.
    QByteArray odd = read(fixture);
    // 0xff is not valid UTF-8, so the metadata cannot be printed as text.
    odd.replace("<m>t</m>", "<m>\xff</m>");
    const CliResult escaped = runTamaro({QStringLiteral("patch"), QStringLiteral("info"), write(QStringLiteral("odd.bps"), odd)});
    // The escaped line starts with a backslash, and the byte appears as \xff.
    EXPECT_TRUE(escaped.outText().contains(QStringLiteral("\n\\metadata: \"<m>\\xff</m>\"\n")))
        << escaped.out.toStdString() << escaped.err.toStdString();

    // One JSON array holds the fixture's object and an error object for the missing file; the
    // error makes the exit status 1.
    const CliResult json = runTamaro({QStringLiteral("patch"), QStringLiteral("info"), QStringLiteral("--json"), fixture,
                                      path(QStringLiteral("missing.bps"))});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject object = json.json()[0].toObject();
    EXPECT_EQ(object[u"format"].toString(), QStringLiteral("bps"));
    EXPECT_EQ(object[u"source_size"].toInt(), 32);
    EXPECT_EQ(object[u"target_crc32"].toString(), crcOf(read(QStringLiteral(TAMARO_TEST_DATA "/patches/actions.expected"))));
    // In JSON the BPS action count is under records.
    EXPECT_EQ(object[u"records"].toInt(), 8);
    EXPECT_EQ(object[u"metadata"].toString(), QStringLiteral("<m>t</m>"));
    // The fixture's stored patch CRC matches its bytes.
    EXPECT_TRUE(object[u"patch_crc32_matches"].toBool());
    EXPECT_TRUE(object.contains(QStringLiteral("schema")));
    EXPECT_EQ(json.json()[1][u"error"][u"status"].toString(), QStringLiteral("LoadOpenFailed"));
    EXPECT_EQ(json.json()[1][u"error"][u"reason"].toString(), QStringLiteral("no such file"));
}

TEST_F(CliPatchTest, AnIpsPatchNamesTheDatEntriesBeforeAndAfter)
{
    // IPS names no image, so the DAT lines come from the CRCs of the input and the result.
    const QString ips = makePatch(QStringLiteral("title.ips"), original, modified);
    // Each image gets its own entry, so both lookups succeed and both are printed.
    const QString dat = writeDat({{"Game (Japan)", original}, {"Game (Translated)", modified}});
    const CliResult applied = runTamaro({QStringLiteral("patch"), QStringLiteral("apply"), originalPath, ips, QStringLiteral("-o"),
                                         path(QStringLiteral("out.vb")), QStringLiteral("--dat"), dat});
    EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(applied.outText(), QStringLiteral("title: \"GAME\" -> \"MY TRANSLATION\"\n"
                                                "dat before: Game (Japan) (Game (Japan).vb)\n"
                                                "dat after: Game (Translated) (Game (Translated).vb)\n"));
}

// -o names the file as the bytes given, text or not; what is no regular file
// (a FIFO) is refused and left as it was, never replaced by one; a link is
// followed, and the file it names gets the result.
TEST_F(CliPatchTest, OutputGoesToAnyNameButNeverOverWhatIsNoRegularFile)
{
    // Names with 0xff and 0xfe bytes are not UTF-8; runTamaroBytes passes the raw bytes as
    // arguments.
    const QByteArray patch = nativePath("title\xff.bps");
    const CliResult made = runTamaroBytes({"patch", "make", originalPath.toUtf8(), modifiedPath.toUtf8(), "-o", patch});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray image = nativePath("out\xfe.vb");
    const CliResult applied = runTamaroBytes({"patch", "apply", originalPath.toUtf8(), patch, "-o", image});
    ASSERT_EQ(applied.exitCode, 0) << applied.err.toStdString();
    EXPECT_EQ(readNative(image), modified);

    const QString fifo = path(QStringLiteral("fifo"));
    // A FIFO owned by the test, readable and writable by its owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const CliResult refused = runTamaro({QStringLiteral("patch"), QStringLiteral("make"), originalPath, modifiedPath,
                                         QStringLiteral("--format"), QStringLiteral("ips"), QStringLiteral("-o"), fifo});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("not a regular file"))) << refused.err.toStdString();
    EXPECT_EQ(refused.err.count('\n'), 1) << refused.err.toStdString();
    // The FIFO is still there and is still no regular file, so the refusal replaced nothing.
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_TRUE(QFileInfo(fifo).exists());

    const QString target = write(QStringLiteral("target.vb"), "old");
    // An uncommon mode, so the check after writing shows that the target kept its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QString link = path(QStringLiteral("link.vb"));
    ASSERT_TRUE(QFile::link(target, link));
    const CliResult viaLink = runTamaroBytes({"patch", "apply", originalPath.toUtf8(), patch, "-o", link.toUtf8()});
    EXPECT_EQ(viaLink.exitCode, 0) << viaLink.err.toStdString();
    // The link stays a link: the result went to the file it names.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(target), modified);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
    // The write through the link kept the target's 0640 mode.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// An archive is read as the image it holds, as info reads it, never as its own
// bytes; one that holds several names one by ARCHIVE#MEMBER, and the patched
// image never goes over the archive it came from.
TEST_F(CliPatchTest, TheImageInAnArchiveIsPatchedNotTheArchive)
{
    // One IPS used on every archive; it expects the 4096-byte original inside.
    const QString ips = makePatch(QStringLiteral("title.ips"), original, modified);
    const QByteArray oneBytes = makeArchive(TestArchive::Zip, {{"game.vb", original}});
    const QString one = write(QStringLiteral("one.zip"), oneBytes);
    const QString two = write(QStringLiteral("two.zip"),
                              makeArchive(TestArchive::Zip, {{"game.vb", original}, {"other.vb", makeImage(4096, "OTHER")}}));
    const QString none = write(QStringLiteral("none.zip"), makeArchive(TestArchive::Zip, {{"readme.txt", "text"}}));
    const QString out = path(QStringLiteral("out.vb"));
    const QStringList apply{QStringLiteral("patch"), QStringLiteral("apply")};
    // A one-image archive is read bare; the two-image one needs #game.vb to pick a member.
    for (const QString &rom : {one, two + QStringLiteral("#game.vb")}) {
        QFile::remove(out);
        const CliResult applied = runTamaro(apply + QStringList{rom, ips, QStringLiteral("-o"), out});
        EXPECT_EQ(applied.exitCode, 0) << applied.err.toStdString();
        EXPECT_EQ(read(out), modified) << rom.toStdString();
    }
    QFile::remove(out);
    // The refusals: an archive with two images and no member named, one holding no .vb image, and
    // -o naming the archive the ROM came from (status 2).
    const struct
    {
        QStringList arguments;
        int status;
        QString message;
    } refusals[] = {
        {apply + QStringList{two, ips, QStringLiteral("-o"), out}, 1, QStringLiteral("holds more than one image; name one as")},
        {apply + QStringList{none, ips, QStringLiteral("-o"), out}, 1, QStringLiteral("no image found")},
        {apply + QStringList{one + QStringLiteral("#game.vb"), ips, QStringLiteral("-o"), one}, 2,
         QStringLiteral("it is the ROM read from")},
    };
    for (const auto &c : refusals) {
        const CliResult result = runTamaro(c.arguments);
        EXPECT_EQ(result.exitCode, c.status) << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.errText().contains(c.message)) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // The archive's bytes are as written: it was read, never written to.
    EXPECT_EQ(read(one), oneBytes);
}
