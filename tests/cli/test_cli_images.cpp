// lint, pad, trim and the hashes, DAT and mirroring of info.
#include "CliTestSupport.h"

#include "RomHeader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Adds `writeDat` on top of the shared CLI fixture.
class CliImagesTest : public CliTest
{
protected:
    // Writes an XML DAT with two games and returns its path. "Other" has the image's size but an
    // all-zero SHA-1, so it only matches by size. The game named by `game` carries the image's
    // real size and SHA-1, with ROM name `game` plus ".vb".
    QString writeDat(const QString &name, const QByteArray &image, const QByteArray &game)
    {
        const QByteArray sha1 = QCryptographicHash::hash(image, QCryptographicHash::Sha1).toHex();
        return write(name, "<?xml version=\"1.0\"?>\n<datafile>\n"
                           "  <header><name>Nintendo - Virtual Boy</name></header>\n"
                           "  <game name=\"Other\"><rom name=\"other.vb\" size=\"" + QByteArray::number(image.size())
                               + "\" sha1=\"0000000000000000000000000000000000000000\"/></game>\n"
                                 "  <game name=\"" + game + "\"><rom name=\"" + game + ".vb\" size=\""
                               + QByteArray::number(image.size()) + "\" sha1=\"" + sha1 + "\"/></game>\n"
                                 "</datafile>\n");
    }
};

} // namespace

TEST_F(CliImagesTest, InfoAddsHashesMirroringAndTheMatchingDatEntry)
{
    const QByteArray part = makeImage(1024);
    // Two equal 1024-byte halves, so info should report mirror_part 1024 and mirror_copies 2.
    const QByteArray image = part + part;
    const QString rom = write(QStringLiteral("game.vb"), image);
    // 2048 bytes, so it does not match the DAT entry. It is expected to report dat_match null and
    // a single copy.
    const QString other = write(QStringLiteral("other.vb"), makeImage(2048, "OTHER"));
    const QString dat = writeDat(QStringLiteral("vb.dat"), image, "Game (Japan)");

    const CliResult result = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("--hash"),
                                        QStringLiteral("--dat"), dat, rom, other});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QJsonArray images = result.json();
    ASSERT_EQ(images.size(), 2);
    const QJsonObject info = images[0].toObject();
    EXPECT_EQ(info[u"mirror_part"].toInt(), 1024);
    EXPECT_EQ(info[u"mirror_copies"].toInt(), 2);
    // Each hash field must equal the lowercase hex digest Qt computes over the whole file.
    for (const auto &[field, algorithm] : {std::pair{u"md5", QCryptographicHash::Md5},
                                           std::pair{u"sha1", QCryptographicHash::Sha1},
                                           std::pair{u"sha256", QCryptographicHash::Sha256}}) {
        EXPECT_EQ(info[field].toString(), QString::fromLatin1(QCryptographicHash::hash(image, algorithm).toHex()));
    }
    // For crc32 only the form is checked: exactly eight lowercase hex digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}$")).match(info[u"crc32"].toString()).hasMatch());
    EXPECT_EQ(info[u"dat_match"][u"game"].toString(), QStringLiteral("Game (Japan)"));
    EXPECT_EQ(info[u"dat_match"][u"rom"].toString(), QStringLiteral("Game (Japan).vb"));
    const QJsonObject unmatched = images[1].toObject();
    EXPECT_TRUE(unmatched[u"dat_match"].isNull());
    EXPECT_EQ(unmatched[u"mirror_copies"].toInt(), 1);
    // Without the options, no such fields.
    const QJsonObject plain = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom}).json()[0].toObject();
    EXPECT_FALSE(plain.contains(u"md5"));
    EXPECT_FALSE(plain.contains(u"dat_match"));

    // The same run in text form. Each expected line appears once per image: the first "mirroring"
    // and "dat" lines belong to game.vb, the "none" and "no entry" lines to other.vb.
    const CliResult text = runTamaro({QStringLiteral("info"), QStringLiteral("--hash"), QStringLiteral("--dat"), dat, rom, other});
    EXPECT_TRUE(text.outText().contains(QStringLiteral("mirroring: 2 copies of 1024 bytes\n")));
    // The leading newline ties "sha1:" to a line start. This keeps it from matching inside another
    // field's line.
    EXPECT_TRUE(text.outText().contains(QStringLiteral("\nsha1: ") + info[u"sha1"].toString() + QLatin1Char('\n')));
    EXPECT_TRUE(text.outText().contains(QStringLiteral("dat: Game (Japan) (Game (Japan).vb)\n")));
    EXPECT_TRUE(text.outText().contains(QStringLiteral("mirroring: none\n")));
    EXPECT_TRUE(text.outText().contains(QStringLiteral("dat: no entry matches\n")));
}

// A DAT that cannot be read is a usage error: nothing is printed for any image.
TEST_F(CliImagesTest, ABadDatFileStopsTheRunBeforeAnyImage)
{
    const QString rom = write(QStringLiteral("game.vb"), makeImage(1024));
    // Three unusable DATs: unterminated XML with a negative size, a directory named like a DAT,
    // and a path that does not exist.
    const QString damaged = write(QStringLiteral("damaged.dat"), "<datafile>\n<game name=\"x\"><rom name=\"x\" size=\"-1\"/>");
    const QString folder = path(QStringLiteral("folder.dat"));
    QDir().mkdir(folder);
    for (const QString &dat : {damaged, folder, path(QStringLiteral("missing.dat"))}) {
        const CliResult result = runTamaro({QStringLiteral("info"), QStringLiteral("--dat"), dat, rom});
        // Status 2 with an empty stdout shows no image was processed, although the ROM itself is
        // readable.
        EXPECT_EQ(result.exitCode, 2) << dat.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        EXPECT_TRUE(result.errText().startsWith(QStringLiteral("tamaro: info: --dat: %1: ").arg(dat)))
            << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1);
    }
}

TEST_F(CliImagesTest, LintNamesEachWarningAndWerrorGivesStatusThree)
{
    const QString clean = write(QStringLiteral("clean.vb"), makeImage(1024));
    // 1500 bytes is not a power of two, which gives the first expected warning.
    QByteArray untidy = makeImage(1500, QByteArray("BAD", 3) + QByteArray(17, '\0'), "ZZ", "XXXX", 0, '\xFF');
    const QString messy = write(QStringLiteral("messy.vb"), untidy);

    // A clean image with -Werror exits 0 and writes nothing to either stream.
    const CliResult quiet = runTamaro({QStringLiteral("lint"), QStringLiteral("-Werror"), clean});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.out.isEmpty());
    EXPECT_TRUE(quiet.err.isEmpty());

    // Without -Werror, warnings do not change the exit status. The clean file produces no lines at
    // all, since every line must name messy.vb.
    const CliResult warned = runTamaro({QStringLiteral("lint"), clean, messy});
    EXPECT_EQ(warned.exitCode, 0);
    const QStringList lines = warned.outText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(messy + QStringLiteral(": warning: "))) << line.toStdString();
        // Keeps the text after the last '[' minus the closing ']'. For example "...cannot start
        // [reset-vector-erased]" gives "reset-vector-erased".
        names << line.section(QLatin1Char('['), -1).chopped(1);
    }
    // The names must come in this exact order. The JSON check below expects the same order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("size-not-power-of-two"), QStringLiteral("title-zero-padded"),
                                  QStringLiteral("unknown-maker"), QStringLiteral("rom-id-format"),
                                  QStringLiteral("reset-vector-erased")}));

    const CliResult json = runTamaro({QStringLiteral("lint"), QStringLiteral("--json"), QStringLiteral("-Werror"), clean, messy});
    // -Werror turns any warning into status 3. This happens even though clean.vb passes.
    EXPECT_EQ(json.exitCode, 3);
    const QJsonArray images = json.json();
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[0][u"warnings"].toArray().size(), 0);
    // Lint JSON carries schema 2, the field the export test leaves out when comparing with info.
    EXPECT_EQ(images[0][u"schema"].toInt(), 2);
    const QJsonArray warnings = images[1][u"warnings"].toArray();
    ASSERT_EQ(warnings.size(), 5);
    // Index 2 is the third warning, matching the third name in the text order.
    EXPECT_EQ(warnings[2][u"name"].toString(), QStringLiteral("unknown-maker"));
    EXPECT_FALSE(warnings[2][u"message"].toString().isEmpty());

    // -q: text names only images with warnings anyway; JSON leaves the clean out too.
    const CliResult quietText = runTamaro({QStringLiteral("lint"), QStringLiteral("-q"), clean, messy});
    // Text output with -q is byte-identical to the run without it, because the clean image already
    // printed nothing.
    EXPECT_EQ(quietText.out, warned.out);
    const CliResult quietJson = runTamaro({QStringLiteral("lint"), QStringLiteral("--json"), QStringLiteral("-q"), clean, messy});
    EXPECT_EQ(quietJson.exitCode, 0);
    // With --json and -q, the clean image's entry with its empty warnings array is dropped.
    ASSERT_EQ(quietJson.json().size(), 1);
    EXPECT_EQ(quietJson.json()[0][u"path"].toString(), messy);

    // -Wno-NAME switches one off, for the output and for -Werror alike.
    QStringList quieted{QStringLiteral("lint"), QStringLiteral("-Werror"), messy};
    // One -Wno- option per name found above. With all five switched off, -Werror has nothing to
    // fail on and the run exits 0.
    for (const QString &name : names)
        quieted << QStringLiteral("-Wno-") + name;
    const CliResult none = runTamaro(quieted);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty());
    // Drops the last option appended, -Wno-reset-vector-erased, so exactly that warning comes
    // back.
    quieted.removeLast();
    EXPECT_EQ(runTamaro(quieted).outText(),
              messy + QStringLiteral(": warning: the last 16 bytes, where the CPU starts, are all 0xFF: the image cannot start "
                                     "[reset-vector-erased]\n"));

    // A file that fails outranks the warnings.
    const CliResult failed = runTamaro({QStringLiteral("lint"), QStringLiteral("-Werror"), messy, path(QStringLiteral("none.vb"))});
    EXPECT_EQ(failed.exitCode, 1);
}

TEST_F(CliImagesTest, PadThenTrimGivesBackTheSameBytes)
{
    const QByteArray image = makeImage(1024, "SMALL", "01", "VSME", 1, '\x5A');
    const QString rom = write(QStringLiteral("small.vb"), image);
    const QString padded = path(QStringLiteral("padded.vb"));

    // 32Kbit is 32768 bits, which is 4096 bytes, the same target as "4K" below. --dry-run prints
    // the change but creates no output file.
    const CliResult dry = runTamaro({QStringLiteral("pad"), rom, QStringLiteral("--size"), QStringLiteral("32Kbit"),
                                     QStringLiteral("-o"), padded, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.outText(), QStringLiteral("size: 1024 -> 4096\n"));
    EXPECT_FALSE(QFile::exists(padded));

    const CliResult pad = runTamaro({QStringLiteral("pad"), rom, QStringLiteral("--size"), QStringLiteral("4K"),
                                     QStringLiteral("-o"), padded});
    EXPECT_EQ(pad.exitCode, 0) << pad.err.toStdString();
    // Padding fills the larger size with repeats of the image: 1024 to 4096 bytes is four copies.
    // With -o the source stays as it was.
    EXPECT_EQ(read(padded), image.repeated(4));
    EXPECT_EQ(read(rom), image);

    // In place, several at once.
    const QString copy = write(QStringLiteral("copy.vb"), read(padded));
    // With several files, each report line is prefixed by its path. The single-file runs above and
    // below print no prefix.
    const CliResult trim = runTamaro({QStringLiteral("trim"), padded, copy});
    EXPECT_EQ(trim.exitCode, 0) << trim.err.toStdString();
    EXPECT_EQ(trim.outText(), QStringLiteral("%1: size: 4096 -> 1024\n%2: size: 4096 -> 1024\n").arg(padded, copy));
    EXPECT_EQ(read(padded), image);
    EXPECT_EQ(read(copy), image);

    // Nothing to do: nothing printed, nothing written.
    const CliResult again = runTamaro({QStringLiteral("trim"), rom});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.isEmpty());
    EXPECT_EQ(read(rom), image);
}

// trim's main use: an overdump larger than the library loads is cut down to
// what it saves; a result still larger, or an image the library refuses, is
// refused and left as it was.
TEST_F(CliImagesTest, TrimCutsAnOverdumpLargerThanTheLibraryLoads)
{
    const QByteArray image = makeImage(512 * 1024, "OVERDUMP", "01", "VODJ", 0, '\x3C');
    // 512 KiB times 32 is 16777216 bytes. Trim should cut it back to the single 524288-byte copy.
    const QByteArray overdump = image.repeated(32); // 16 MiB
    const QString rom = write(QStringLiteral("overdump.vb"), overdump);
    const QString trimmed = path(QStringLiteral("trimmed.vb"));

    const CliResult dry = runTamaro({QStringLiteral("trim"), rom, QStringLiteral("--dry-run")});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString();
    EXPECT_EQ(dry.outText(), QStringLiteral("size: 16777216 -> 524288\n"));
    EXPECT_EQ(read(rom), overdump);
    const CliResult toFile = runTamaro({QStringLiteral("trim"), rom, QStringLiteral("-o"), trimmed});
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    EXPECT_EQ(read(trimmed), image);
    // "-" reads the image from stdin and writes the trimmed bytes to stdout, so the size report
    // moves to stderr.
    const CliResult piped = runTamaroWithInput({QStringLiteral("trim"), QStringLiteral("-")}, overdump);
    EXPECT_EQ(piped.exitCode, 0) << piped.err.toStdString();
    EXPECT_EQ(piped.out, image);
    EXPECT_EQ(piped.errText(), QStringLiteral("size: 16777216 -> 524288\n"));
    const CliResult inPlace = runTamaro({QStringLiteral("trim"), rom});
    EXPECT_EQ(inPlace.exitCode, 0) << inPlace.err.toStdString();
    EXPECT_EQ(read(rom), image);

    // 8 << 20 is 8 MiB, so the 16 MiB file trims to an 8 MiB half. That half is refused, since the
    // message gives 4 MiB as the largest the library saves.
    QByteArray refusedImage = makeImage(8 << 20, "BIG");
    const QString tooLarge = write(QStringLiteral("large.vb"), refusedImage.repeated(2));
    // Changed after large.vb was written, so only reserved.vb carries a nonzero byte at header
    // offset 23. That is the last of the reserved offsets 20 to 23 named in its message.
    refusedImage[RomHeader::offsetIn(8 << 20) + 23] = 1;
    const QString reserved = write(QStringLiteral("reserved.vb"), refusedImage.repeated(2));
    // 0x1000000 + 4 is 16777220 bytes, four over the 16777216-byte limit in the message.
    const QString over = write(QStringLiteral("over.vb"), makeImage(0x1000000 + 4));
    const struct
    {
        QString file;
        QString message;
    } refusals[] = {
        {tooLarge, QStringLiteral("the image is 8 MiB; the largest image the library saves is 4 MiB")},
        {reserved, QStringLiteral("Invalid VB ROM image. (the reserved bytes at header offsets 20 to 23 are 0x00 0x00 "
                                  "0x00 0x01; the library loads only images where they are all zero)")},
        {over, QStringLiteral("the file is longer than 16777216 bytes")},
    };
    for (const auto &c : refusals) {
        const QByteArray before = read(c.file);
        const CliResult result = runTamaro({QStringLiteral("trim"), c.file});
        EXPECT_EQ(result.exitCode, 1) << c.message.toStdString();
        EXPECT_EQ(result.errText(), QStringLiteral("tamaro: %1: %2\n").arg(c.file, c.message));
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_EQ(read(c.file), before);
    }
}

TEST_F(CliImagesTest, PadRefusesWhatItCannotDo)
{
    // Not a power of two, so it cannot be padded by repetition.
    const QByteArray odd = makeImage(1500);
    const QString oddRom = write(QStringLiteral("odd.vb"), odd);
    // Already larger than the 4K target, so padding cannot reach it.
    const QByteArray big = makeImage(8192);
    const QString bigRom = write(QStringLiteral("big.vb"), big);

    // Per image: status 1, one line naming the file, the file as it was.
    const CliResult refused = runTamaro({QStringLiteral("pad"), QStringLiteral("--size"), QStringLiteral("4K"), oddRom, bigRom});
    // Both images are tried and reported in one run. A refused image does not stop the ones after
    // it.
    EXPECT_EQ(refused.exitCode, 1);
    const QStringList lines = refused.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tamaro: %1: ").arg(oddRom)));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("tamaro: %1: ").arg(bigRom)));
    EXPECT_EQ(read(oddRom), odd);
    EXPECT_EQ(read(bigRom), big);

    // Sizes: usage errors before any file is read.
    for (const QStringList &size : {QStringList{}, QStringList{QStringLiteral("--size"), QStringLiteral("3K")},
                                    QStringList{QStringLiteral("--size"), QStringLiteral("8M")},
                                    QStringList{QStringLiteral("--size"), QStringLiteral("lots")}}) {
        const CliResult result = runTamaro(QStringList{QStringLiteral("pad"), bigRom} + size);
        EXPECT_EQ(result.exitCode, 2) << size.join(u' ').toStdString();
        EXPECT_TRUE(result.errText().startsWith(QStringLiteral("tamaro: pad: "))) << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1);
    }
    EXPECT_EQ(read(bigRom), big);
}

TEST_F(CliImagesTest, PadForAFlashCartridgeByName)
{
    const QByteArray image = makeImage(128 * 1024, "SMALL", "VU", "VSMM", 0, '\x5A');
    const QString rom = write(QStringLiteral("small.vb"), image);

    // `carts` lists the known cartridges one per line. FlashBoy comes first, and the newline
    // before MrCART ties it to a line start.
    const CliResult list = runTamaro({QStringLiteral("carts")});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_TRUE(list.outText().startsWith(QStringLiteral("FlashBoy "))) << list.out.toStdString();
    EXPECT_TRUE(list.outText().contains(QStringLiteral("\nMrCART "))) << list.out.toStdString();
    // `carts` takes no file operand, so passing one is a usage error.
    EXPECT_EQ(runTamaro({QStringLiteral("carts"), rom}).exitCode, 2);

    const QString flashboy = path(QStringLiteral("flashboy.vb"));
    // The cartridge name is matched regardless of case. FlashBoy pads 131072 bytes to 2097152,
    // which is 16 copies.
    const CliResult toFlashBoy = runTamaro({QStringLiteral("pad"), rom, QStringLiteral("--cart"), QStringLiteral("flashboy"),
                                            QStringLiteral("-o"), flashboy});
    EXPECT_EQ(toFlashBoy.exitCode, 0) << toFlashBoy.err.toStdString();
    EXPECT_EQ(toFlashBoy.outText(), QStringLiteral("size: 131072 -> 2097152\n"));
    EXPECT_EQ(read(flashboy), image.repeated(16));

    const QString mrcart = path(QStringLiteral("mrcart.vb"));
    // MrCART pads the 128 KiB image to 256 KiB, two copies.
    EXPECT_EQ(runTamaro({QStringLiteral("pad"), rom, QStringLiteral("--cart"), QStringLiteral("MrCART"), QStringLiteral("-o"), mrcart})
                  .exitCode, 0);
    EXPECT_EQ(read(mrcart), image.repeated(2));
    // Large enough already: left as it is.
    const CliResult enough = runTamaro({QStringLiteral("pad"), flashboy, QStringLiteral("--cart"), QStringLiteral("MrCART")});
    EXPECT_EQ(enough.exitCode, 0);
    EXPECT_TRUE(enough.out.isEmpty());

    // Too large: refused with both sizes, the file untouched.
    const QByteArray big = makeImage(4 << 20);
    const QString bigRom = write(QStringLiteral("big.vb"), big);
    const CliResult refused = runTamaro({QStringLiteral("pad"), bigRom, QStringLiteral("--cart"), QStringLiteral("FlashBoy")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errText(), QStringLiteral("tamaro: %1: the image is 4194304 bytes (32 Mbit), larger than the FlashBoy "
                                                "holds (2097152 bytes (16 Mbit))\n").arg(bigRom));
    EXPECT_EQ(read(bigRom), big);

    // Usage: an unknown cartridge, or both --size and --cart.
    for (const QStringList &options : {QStringList{QStringLiteral("--cart"), QStringLiteral("EverDrive")},
                                       QStringList{QStringLiteral("--cart"), QStringLiteral("FlashBoy"), QStringLiteral("--size"),
                                                   QStringLiteral("2M")}}) {
        const CliResult result = runTamaro(QStringList{QStringLiteral("pad"), rom} + options);
        EXPECT_EQ(result.exitCode, 2) << options.join(u' ').toStdString();
        EXPECT_EQ(result.err.count('\n'), 1);
    }
    // None of the refused or usage runs modified the source image.
    EXPECT_EQ(read(rom), image);
}
