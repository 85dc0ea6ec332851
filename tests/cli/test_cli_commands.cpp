/*
 * Runs the built tamaro program as a separate process for each call, through CliTestSupport's
 * runners, and compares its exact standard output, standard error and exit status for help, usage
 * errors, info, checksum, snippet and failures of input or output. Each test writes its images
 * into the fixture's temporary folder with makeImage, so the paths in the expected text are
 * absolute paths in that folder, put in with QString::arg. The statuses checked are 0 for success,
 * 1 when a file or the output fails while the other files are still handled, and 2 for usage
 * errors, which touch no file. Runs that need arguments as raw bytes or a shell redirection use
 * runTamaroBytes, and the run that must see a read refused uses runTamaroUnprivileged.
 */
#include "CliTestSupport.h"

#include "HeaderCharset.h"
#include "IdentificationSnippet.h"
#include "UpperCaseHeaderText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

// Adds nothing to CliTest; it gives these tests their own fixture name, and each test gets a fresh
// temporary folder from CliTest's dir member.
class CliCommandsTest : public CliTest
{
};

} // namespace

// Checks the main help, each command's help and the version line; all of them exit 0, and the main
// help writes nothing to standard error.
TEST_F(CliCommandsTest, HelpListsTheCommandsAndTheExitStatuses)
{
    const CliResult help = runTamaro({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // "  3  lint" is a row of the exit-status table, with two spaces before and after the number,
    // which ties status 3 to lint.
    for (const char *word : {"info", "set", "checksum", "snippet", "Exit status", "  3  lint"})
        EXPECT_TRUE(help.outText().contains(QLatin1String(word))) << word;
    EXPECT_TRUE(help.err.isEmpty());

    // Every command's help wraps at 80 columns, as terminals and the main help do.
    const QStringList commandNames = help.outText()
                                         .section(QStringLiteral("Commands:\n"), 1)
                                         .section(QStringLiteral("\n\n"), 0, 0)
                                         .split(u'\n');
    // The command list is the text between "Commands:\n" and the next blank line, one command per
    // line; a count other than 11 means either the list's layout or the set of commands changed,
    // and the loop below would then check the wrong names.
    ASSERT_EQ(commandNames.size(), 11) << help.out.toStdString();
    for (const QString &line : commandNames) {
        // Each row starts with the command's name after its indentation, so the first word after
        // trimming is what gets passed back to the program as a command.
        const QString name = line.trimmed().section(u' ', 0, 0);
        const CliResult each = runTamaro({name, QStringLiteral("--help")});
        EXPECT_EQ(each.exitCode, 0) << name.toStdString();
        for (const QString &text : each.outText().split(u'\n')) {
            EXPECT_LE(text.size(), 80) << name.toStdString() << ": " << text.toStdString();
            EXPECT_FALSE(text.endsWith(u' ')) << name.toStdString() << ": \"" << text.toStdString() << '"';
        }
    }
    // carts takes no ROM, unlike set below, so its usage line ends at "[options]".
    EXPECT_TRUE(runTamaro({QStringLiteral("carts"), QStringLiteral("--help")}).outText().startsWith(
        QStringLiteral("Usage: tamaro carts [options]\n")));

    const CliResult commandHelp = runTamaro({QStringLiteral("set"), QStringLiteral("--help")});
    EXPECT_EQ(commandHelp.exitCode, 0);
    // Each command's help opens with its usage line and also lists --dry-run and its own exit
    // statuses.
    EXPECT_TRUE(commandHelp.outText().startsWith(QStringLiteral("Usage: tamaro set [options] ROM...\n")));
    EXPECT_TRUE(commandHelp.outText().contains(QStringLiteral("--dry-run")));
    EXPECT_TRUE(commandHelp.outText().contains(QStringLiteral("Exit status")));

    // The warning options as they are typed, with one dash.
    const QString lintHelp = runTamaro({QStringLiteral("lint"), QStringLiteral("--help")}).outText();
    // The regular expression allows any run of spaces between the option and its description, so
    // the test does not depend on the width of the option column.
    EXPECT_TRUE(lintHelp.contains(QRegularExpression(QStringLiteral("\n  -Werror +Exits with status 3"))))
        << lintHelp.toStdString();
    EXPECT_TRUE(lintHelp.contains(QRegularExpression(QStringLiteral("\n  -Wno-NAME +Switches the warning NAME off"))))
        << lintHelp.toStdString();
    // No warning option may be shown with two dashes.
    EXPECT_FALSE(lintHelp.contains(QStringLiteral("--W")));

    const CliResult version = runTamaro({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Anchored at both ends: the version output must be exactly one "tamaro X.Y.Z" line and
    // nothing else.
    EXPECT_TRUE(version.outText().contains(QRegularExpression(QStringLiteral("^tamaro \\d+\\.\\d+\\.\\d+\n$"))))
        << version.out.toStdString();
}

// Every usage error: one line on standard error, nothing on standard output,
// status 2, and no file touched.
TEST_F(CliCommandsTest, UsageErrorsDoNothingAndExitTwo)
{
    // The image is read back at the end to show that no usage error wrote to it.
    const QByteArray image = makeImage(1024);
    const QString rom = write(QStringLiteral("game.vb"), image);
    // message is the start of the expected standard error; when the parser's text goes on past it,
    // startsWith still matches, and the newline count below still holds the output to one line.
    const struct
    {
        QStringList arguments;
        const char *message;
    } cases[] = {
        {{}, "tamaro: no command given"},
        {{QStringLiteral("frob"), rom}, "tamaro: unknown command \"frob\""},
        // The parser's errors in the program's words, with where to find help.
        {{QStringLiteral("info"), QStringLiteral("--frob"), rom},
         "tamaro: info: unknown option '--frob'; \"tamaro info --help\" lists the options\n"},
        {{QStringLiteral("info"), QStringLiteral("-ha"), rom},
         "tamaro: info: unknown option '-ha'; \"tamaro info --help\" lists the options\n"},
        {{QStringLiteral("info")}, "tamaro: info: no ROM image given"},
        {{QStringLiteral("checksum"), QStringLiteral("--json"), rom},
         "tamaro: checksum: unknown option '--json'; \"tamaro checksum --help\" lists the options\n"},
        {{QStringLiteral("set"), rom, QStringLiteral("--version")},
         "tamaro: set: missing value after '--version'; \"tamaro set --help\" lists the options\n"},
        {{QStringLiteral("lint"), QStringLiteral("-Wno-frob"), rom},
         "tamaro: lint: -Wno-frob: there is no warning \"frob\"; the names are size-not-power-of-two, size-range, "
         "title-unprintable, title-zero-padded, library-refuses, reserved-nonzero, unknown-maker, rom-id-format, "
         "template-id, commercial-id, byte-swapped, reset-vector-erased\n"},
    };
    // A case passes only when all four hold: status 2, the expected start of the message, exactly
    // one newline, and nothing on standard output.
    for (const auto &c : cases) {
        const CliResult result = runTamaro(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(result.errText().startsWith(QLatin1String(c.message))) << result.err.toStdString();
        EXPECT_EQ(result.err.count('\n'), 1) << c.message;
        EXPECT_TRUE(result.out.isEmpty()) << c.message;
    }
    // A value given in bytes that are not UTF-8 (a Latin-1 terminal) is
    // quoted with those bytes shown, not as "?".
    const struct
    {
        // Arguments are kept as bytes so that 0xE9 and 0xF6 reach the program unchanged; given as
        // QString they would be sent as UTF-8.
        QList<QByteArray> arguments;
        QByteArray message;
    } byteCases[] = {
        {{"pad", QFile::encodeName(rom), "--cart", "\xE9"},
         "tamaro: pad: --cart: no cartridge \"\\xe9\"; \"tamaro carts\" lists them\n"},
        {{"lint", "-Wno-caf\xE9", QFile::encodeName(rom)}, "tamaro: lint: -Wno-caf\\xe9: there is no warning \"caf\\xe9\""},
        {{"fr\xF6" "b"}, "tamaro: unknown command \"fr\\xf6b\""},
    };
    // In the expected messages each byte that is not UTF-8 shows as a lower-case \xNN escape
    // inside the quotes, for example 0xE9 as \xe9.
    for (const auto &c : byteCases) {
        const CliResult result = runTamaroBytes(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message.toStdString();
        EXPECT_TRUE(result.err.startsWith(c.message)) << result.err.toStdString();
    }
    // After every case, the image still holds the bytes written before the first case.
    EXPECT_EQ(read(rom), image);
    // The folder still holds game.vb alone, so no usage error made an output file, a temporary
    // file or a backup.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("game.vb")});
}

TEST_F(CliCommandsTest, InfoShowsTheHeaderAsTextAndJson)
{
    // A 2048-byte image whose title has four bytes above 0x7F and a double quote, with version 7;
    // the title is padded with spaces to the 20 bytes shown under "title bytes".
    const QString rom = write(QStringLiteral("game.vb"), makeImage(2048, "\xB6\xDE\xCA\xDF" "A\"B", "EB", "VGME", 7));

    const CliResult text = runTamaro({QStringLiteral("info"), rom});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.err.isEmpty());
    // The header sits 544 bytes before the end: 2048 - 544 = 1504 = 0x5E0. The size in MBit is
    // 2048 * 8 / 1048576 = 0.015625. In the text form the title's double quote is escaped with a
    // backslash, and version 7 reads as 1.7.
    const QString expectedText = QStringLiteral("file: %1\n"
                                                "size: 2048 Bytes  (0.015625 MBit)\n"
                                                "header offset: 0x5E0 (1504)\n"
                                                "title: \"\uFF76\uFF9E\uFF8A\uFF9F" "A\\\"B\"\n"
                                                "title bytes: b6 de ca df 41 22 42 20 20 20 20 20 20 20 20 20 20 20 20 20\n"
                                                "title romaji: GapaA\"B\n"
                                                "maker: \"EB\" Atlus\n"
                                                "rom id: \"VGME\"\n"
                                                "version: 7 (1.7)\n"
                                                "reserved bytes 20-23: 00 00 00 00\n"
                                                "reserved byte: 0x00\n")
                                     .arg(rom);
    // The checksums are checked only for their form, eight upper-case hex digits each; the test
    // after this one works out their values.
    EXPECT_TRUE(text.outText().startsWith(expectedText)) << text.out.toStdString();
    EXPECT_TRUE(text.outText().contains(QRegularExpression(QStringLiteral(
        "checksum with header: [0-9A-F]{8}\nchecksum without header: [0-9A-F]{8}\n"))));

    const CliResult json = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom});
    EXPECT_EQ(json.exitCode, 0);
    const QJsonArray images = json.json();
    ASSERT_EQ(images.size(), 1);
    const QJsonObject info = images[0].toObject();
    // JSON objects carry schema 2 for readers that need to know the layout.
    EXPECT_EQ(info[u"schema"].toInt(), 2);
    EXPECT_EQ(info[u"path"].toString(), rom);
    EXPECT_EQ(info[u"size"].toInt(), 2048);
    EXPECT_EQ(info[u"size_text"].toString(), QStringLiteral("2048 Bytes  (0.015625 MBit)"));
    EXPECT_EQ(info[u"header_offset"].toInt(), 1504);
    // In JSON the double quote is plain, since escaping is left to JSON itself, unlike the
    // backslash in the text form above.
    EXPECT_EQ(info[u"title"].toString(), QStringLiteral("\uFF76\uFF9E\uFF8A\uFF9F" "A\"B"));
    // When the title reads the same under Shift-JIS, title_shift_jis equals title; the text form
    // then prints no "title (Shift-JIS)" line, as the expected text above shows.
    EXPECT_EQ(info[u"title_shift_jis"].toString(), info[u"title"].toString());
    // title_hex is the 20 title bytes as lower-case hex without spaces: the seven given bytes and
    // thirteen 0x20 pads.
    EXPECT_EQ(info[u"title_hex"].toString(), QStringLiteral("b6decadf412242") + QStringLiteral("20").repeated(13));
    EXPECT_EQ(info[u"title_romaji"].toString(), QStringLiteral("GapaA\"B"));
    EXPECT_EQ(info[u"maker"].toString(), QStringLiteral("EB"));
    EXPECT_EQ(info[u"maker_name"].toString(), QStringLiteral("Atlus"));
    EXPECT_EQ(info[u"rom_id"].toString(), QStringLiteral("VGME"));
    EXPECT_EQ(info[u"version"].toInt(), 7);
    // version_text is "1." followed by the version byte in decimal, here 7 to "1.7"; the test
    // after the next gives 1 to "1.1" and 3 to "1.3".
    EXPECT_EQ(info[u"version_text"].toString(), QStringLiteral("1.7"));
    EXPECT_EQ(info[u"reserved_byte"].toInt(), 0);
    EXPECT_TRUE(text.outText().contains(QStringLiteral("checksum with header: ") + info[u"checksum_with_header"].toString()));
    EXPECT_TRUE(text.outText().contains(QStringLiteral("checksum without header: ")
                                        + info[u"checksum_without_header"].toString()));
}

// A title that emulators read as two-byte Shift-JIS characters gets a line of
// its own beside the one-byte mapping; a lead byte with nothing after it that
// can follow shows as U+FFFD.
TEST_F(CliCommandsTest, InfoShowsTheTitleAsEmulatorsReadIt)
{
    const QString rom = write(QStringLiteral("game.vb"),
                              makeImage(1024, "\x82\xA0\x82\xA2\x82\xA4\x83\x5E\x83\x8A\x83\x58" "A\xE9"));
    const CliResult text = runTamaro({QStringLiteral("info"), rom});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_TRUE(text.outText().contains(QStringLiteral("title: \"\u201A\u00A0\u201A\uFF62\u201A\uFF64\u0192^\u0192\u0160\u0192XA\u00E9\"\n"
                                                       "title (Shift-JIS): \"\u3042\u3044\u3046\u30BF\u30EA\u30B9A\uFFFD\"\n"
                                                       "title bytes: 82 a0")))
        << text.out.toStdString();
    const QJsonObject info = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom}).json()[0].toObject();
    EXPECT_EQ(info[u"title_shift_jis"].toString(), QStringLiteral("\u3042\u3044\u3046\u30BF\u30EA\u30B9A\uFFFD"));
}

TEST_F(CliCommandsTest, InfoNamesAnUnknownMakerAndShowsTheReservedBytes)
{
    // Maker "ZZ" is in no table, so maker_name comes out as JSON null and the text form adds
    // "(unknown)".
    QByteArray image = makeImage(1024, "X", "ZZ");
    // The library refuses the image for byte 22; info reads it all the same.
    image[tamaro_test::headerOffset(1024) + 22] = '\x40';
    // Offset 24 is the single reserved byte after the four at offsets 20 to 23; 0x5A is 90 in JSON
    // and 0x5a in the text form.
    image[tamaro_test::headerOffset(1024) + 24] = '\x5A';
    const QString rom = write(QStringLiteral("odd.vb"), image);
    const CliResult json = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom});
    const QJsonObject info = json.json()[0].toObject();
    EXPECT_TRUE(info[u"maker_name"].isNull());
    // reserved_hex lists offsets 20 to 23 in order, so 0x40 at offset 22 is the third pair of
    // digits.
    EXPECT_EQ(info[u"reserved_hex"].toString(), QStringLiteral("00004000"));
    EXPECT_EQ(info[u"reserved_byte"].toInt(), 0x5A);
    const CliResult text = runTamaro({QStringLiteral("info"), rom});
    EXPECT_TRUE(text.outText().contains(QStringLiteral("maker: \"ZZ\" (unknown)\n")));
    EXPECT_TRUE(text.outText().contains(
        QStringLiteral("reserved bytes 20-23: 00 00 40 00 (not all zero: the library refuses to load the image)\n"
                       "reserved byte: 0x5a\n")))
        << text.out.toStdString();
}

// Every line and every JSON member of info, whole: a mirrored image that is
// copies of a DAT entry listing its serial, and one with a Shift-JIS title, an
// unknown maker and a fifth reserved byte that no entry matches.
TEST_F(CliCommandsTest, InfoPrintsEveryFieldExactlyAsTextAndJson)
{
    // Four copies of one 1024-byte image make 4096 bytes; the header is read at 4096 - 544 = 3552
    // (0xDE0), in the last copy.
    const QString mirrored = write(QStringLiteral("mirrored.vb"),
                                   makeImage(1024, "SMALL", "01", "VSME", 1, '\x5A').repeated(4));
    // Same title bytes as InfoShowsTheTitleAsEmulatorsReadIt, with maker ZZ and a nonzero fifth
    // reserved byte, so the second block of expected output covers the Shift-JIS line, an unknown
    // maker, "mirroring: none" and "dat: no entry matches".
    QByteArray oddImage = makeImage(1024, "\x82\xA0\x82\xA2\x82\xA4\x83\x5E\x83\x8A\x83\x58" "A\xE9", "ZZ");
    oddImage[tamaro_test::headerOffset(1024) + 24] = '\x5A';
    const QString odd = write(QStringLiteral("odd.vb"), oddImage);
    // The entry lists size 1024, one copy's size rather than the file's 4096, so the match
    // reported has to come from the copies ("4 copies of the entry", JSON "how": "copies"). The
    // game name's &amp; comes out as "&".
    const QString dat = write(QStringLiteral("set.dat"),
                              "<datafile><game name=\"Small &amp; Mirrored\"><description>Small, mirrored</description>"
                              "<year>1995</year><rom name=\"small (J).vb\" size=\"1024\" crc=\"2c616466\" "
                              "serial=\"VUE-VSME-JPN\"/></game></datafile>\n");
    // --hash adds the crc32, md5, sha1 and sha256 lines, and --dat adds the dat lines; the JSON
    // run below reuses these same arguments after its --json.
    const QStringList arguments{QStringLiteral("info"), QStringLiteral("--hash"), QStringLiteral("--dat"), dat, mirrored, odd};

    const CliResult text = runTamaro(arguments);
    EXPECT_EQ(text.exitCode, 0);
    // The whole output is compared at once, so any added, removed or reordered line fails here.
    // Images are separated by one blank line, and the last one has no blank line after it.
    EXPECT_EQ(text.outText(),
              QStringLiteral("file: %1\n"
                             "size: 4096 Bytes  (0.03125 MBit)\n"
                             "header offset: 0xDE0 (3552)\n"
                             "title: \"SMALL\"\n"
                             "title bytes: 53 4d 41 4c 4c 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20\n"
                             "title romaji: SMALL\n"
                             "maker: \"01\" Nintendo\n"
                             "rom id: \"VSME\"\n"
                             "version: 1 (1.1)\n"
                             "reserved bytes 20-23: 00 00 00 00\n"
                             "reserved byte: 0x00\n"
                             "checksum with header: 02C36C00\n"
                             "checksum without header: 02C0F100\n"
                             "mirroring: 4 copies of 1024 bytes\n"
                             "crc32: edd43c26\n"
                             "md5: 716c211057d199835ad1c29d2dbac417\n"
                             "sha1: deaba47556dc8a8e8f3e94171943474a6cd22916\n"
                             "sha256: 25f91280c158bd48d937b680798ce85499ca815295548bfd3aad5289ef5e84e0\n"
                             "dat: Small & Mirrored (small (J).vb)\n"
                             "dat match: 4 copies of the entry\n"
                             "dat serials: VUE-VSME-JPN (the header's \"VSME\" matches)\n"
                             "dat description: Small, mirrored\n"
                             "dat year: 1995\n"
                             "\n"
                             "file: %2\n"
                             "size: 1024 Bytes  (0.0078125 MBit)\n"
                             "header offset: 0x1E0 (480)\n"
                             "title: \"\u201A\u00A0\u201A\uFF62\u201A\uFF64\u0192^\u0192\u0160\u0192XA\u00E9\"\n"
                             "title (Shift-JIS): \"\u3042\u3044\u3046\u30BF\u30EA\u30B9A\uFFFD\"\n"
                             "title bytes: 82 a0 82 a2 82 a4 83 5e 83 8a 83 58 41 e9 20 20 20 20 20 20\n"
                             "title romaji: ',^XA\n"
                             "maker: \"ZZ\" (unknown)\n"
                             "rom id: \"VGME\"\n"
                             "version: 3 (1.3)\n"
                             "reserved bytes 20-23: 00 00 00 00\n"
                             "reserved byte: 0x5a\n"
                             "checksum with header: 053A3E00\n"
                             "checksum without header: 05258000\n"
                             "mirroring: none\n"
                             "crc32: 831b4900\n"
                             "md5: f782a85ee722df0f51e525f39e8d6f89\n"
                             "sha1: e49e42cebfe1b6c8acf2a71d591394c2c3d4aa13\n"
                             "sha256: 5e1172d7e48bfa03b53841fab3bc759e0dadf7f098cc9b9a38dc092a7349eea7\n"
                             "dat: no entry matches\n")
                  .arg(mirrored, odd));

    // arguments.mid(1) drops the leading "info", so this run is the same as the text one with
    // --json added.
    const CliResult json = runTamaro(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + arguments.mid(1));
    EXPECT_EQ(json.exitCode, 0);
    // Compared as text, so the layout is fixed too: four-space indentation, keys in alphabetical
    // order at every level, and dat_match and maker_name as null when there is nothing to give. %3
    // is the DAT's path, which the match object records.
    EXPECT_EQ(QString::fromUtf8(json.out),
              QStringLiteral("[\n"
                             "    {\n"
                             "        \"checksum_with_header\": \"02C36C00\",\n"
                             "        \"checksum_without_header\": \"02C0F100\",\n"
                             "        \"crc32\": \"edd43c26\",\n"
                             "        \"dat_match\": {\n"
                             "            \"alt_title\": \"\",\n"
                             "            \"copies\": 4,\n"
                             "            \"dat\": \"%3\",\n"
                             "            \"description\": \"Small, mirrored\",\n"
                             "            \"game\": \"Small & Mirrored\",\n"
                             "            \"game_code\": \"VSME\",\n"
                             "            \"how\": \"copies\",\n"
                             "            \"publisher\": \"\",\n"
                             "            \"rom\": \"small (J).vb\",\n"
                             "            \"serial\": \"matches\",\n"
                             "            \"serials\": [\n"
                             "                \"VUE-VSME-JPN\"\n"
                             "            ],\n"
                             "            \"year\": \"1995\"\n"
                             "        },\n"
                             "        \"header_offset\": 3552,\n"
                             "        \"maker\": \"01\",\n"
                             "        \"maker_homebrew\": false,\n"
                             "        \"maker_name\": \"Nintendo\",\n"
                             "        \"md5\": \"716c211057d199835ad1c29d2dbac417\",\n"
                             "        \"mirror_copies\": 4,\n"
                             "        \"mirror_part\": 1024,\n"
                             "        \"path\": \"%1\",\n"
                             "        \"reserved_byte\": 0,\n"
                             "        \"reserved_hex\": \"00000000\",\n"
                             "        \"rom_id\": \"VSME\",\n"
                             "        \"schema\": 2,\n"
                             "        \"sha1\": \"deaba47556dc8a8e8f3e94171943474a6cd22916\",\n"
                             "        \"sha256\": \"25f91280c158bd48d937b680798ce85499ca815295548bfd3aad5289ef5e84e0\",\n"
                             "        \"size\": 4096,\n"
                             "        \"size_text\": \"4096 Bytes  (0.03125 MBit)\",\n"
                             "        \"title\": \"SMALL\",\n"
                             "        \"title_hex\": \"534d414c4c202020202020202020202020202020\",\n"
                             "        \"title_romaji\": \"SMALL\",\n"
                             "        \"title_shift_jis\": \"SMALL\",\n"
                             "        \"version\": 1,\n"
                             "        \"version_text\": \"1.1\"\n"
                             "    },\n"
                             "    {\n"
                             "        \"checksum_with_header\": \"053A3E00\",\n"
                             "        \"checksum_without_header\": \"05258000\",\n"
                             "        \"crc32\": \"831b4900\",\n"
                             "        \"dat_match\": null,\n"
                             "        \"header_offset\": 480,\n"
                             "        \"maker\": \"ZZ\",\n"
                             "        \"maker_homebrew\": false,\n"
                             "        \"maker_name\": null,\n"
                             "        \"md5\": \"f782a85ee722df0f51e525f39e8d6f89\",\n"
                             "        \"mirror_copies\": 1,\n"
                             "        \"mirror_part\": 1024,\n"
                             "        \"path\": \"%2\",\n"
                             "        \"reserved_byte\": 90,\n"
                             "        \"reserved_hex\": \"00000000\",\n"
                             "        \"rom_id\": \"VGME\",\n"
                             "        \"schema\": 2,\n"
                             "        \"sha1\": \"e49e42cebfe1b6c8acf2a71d591394c2c3d4aa13\",\n"
                             "        \"sha256\": \"5e1172d7e48bfa03b53841fab3bc759e0dadf7f098cc9b9a38dc092a7349eea7\",\n"
                             "        \"size\": 1024,\n"
                             "        \"size_text\": \"1024 Bytes  (0.0078125 MBit)\",\n"
                             "        \"title\": \"\u201A\u00A0\u201A\uFF62\u201A\uFF64\u0192^\u0192\u0160\u0192XA\u00E9\",\n"
                             "        \"title_hex\": \"82a082a282a4835e838a835841e9202020202020\",\n"
                             "        \"title_romaji\": \"',^XA\",\n"
                             "        \"title_shift_jis\": \"\u3042\u3044\u3046\u30BF\u30EA\u30B9A\uFFFD\",\n"
                             "        \"version\": 3,\n"
                             "        \"version_text\": \"1.3\"\n"
                             "    }\n"
                             "]\n")
                  .arg(mirrored, odd, dat));
}

// A homebrew maker code is named from the core's own small table and marked as
// such; the manufacturer table's names are not.
TEST_F(CliCommandsTest, InfoNamesAHomebrewMakerAsSuch)
{
    // Maker "VU" is expected to be named in JSON and marked with maker_homebrew true, and the text
    // form adds "(homebrew maker code)".
    const QString rom = write(QStringLiteral("engine.vb"), makeImage(1024, "MY GAME", "VU", "VMGM"));
    const QJsonObject info = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom}).json()[0].toObject();
    EXPECT_EQ(info[u"maker_name"].toString(), QStringLiteral("VUEngine"));
    EXPECT_TRUE(info[u"maker_homebrew"].toBool());
    EXPECT_TRUE(runTamaro({QStringLiteral("info"), rom})
                    .outText()
                    .contains(QStringLiteral("maker: \"VU\" VUEngine (homebrew maker code)\n")));
    // The default maker "EB" comes from the manufacturer table, so its maker_homebrew is false.
    const QString licensed = write(QStringLiteral("licensed.vb"), makeImage(1024));
    EXPECT_FALSE(runTamaro({QStringLiteral("info"), QStringLiteral("--json"), licensed}).json()[0][u"maker_homebrew"].toBool());
}

// Each bad file gets one line naming it and its problem, and an error object in
// JSON; the good files around it are still reported, and the status is 1.
TEST_F(CliCommandsTest, BadFilesFailOneByOneWithoutStoppingTheOthers)
{
    // good is passed both first and last, so the test shows that the failures between them stop
    // neither the report before them nor the one after.
    const QString good = write(QStringLiteral("good.vb"), makeImage(1024));
    const QString empty = write(QStringLiteral("empty.vb"), {});
    // 544 bytes is one byte short of the 545 bytes makeImage asks for at least.
    const QString tooShort = write(QStringLiteral("short.vb"), QByteArray(544, 'x'));
    // 0x1000000 + 1 bytes is one byte over 16 MiB, the largest image read.
    const QString tooLong = write(QStringLiteral("long.vb"), makeImage(0x1000000 + 1));
    const QString missing = path(QStringLiteral("missing.vb"));
    const QString fifo = path(QStringLiteral("fifo"));
    // mkfifo makes a named pipe with read and write for the owner only.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString unreadable = write(QStringLiteral("unreadable.vb"), makeImage(1024));
    // Only write permission is left for the owner, so opening the file for reading fails for
    // anyone but root.
    QFile::setPermissions(unreadable, QFile::WriteOwner);

    const QString noFolder = path(QStringLiteral("none/game.vb"));
    // Folders without an image: empty, or holding only a hidden file.
    QDir().mkpath(path(QStringLiteral("empty")));
    const QString emptyFolder = path(QStringLiteral("empty"));
    QDir().mkpath(path(QStringLiteral("hidden")));
    write(QStringLiteral("hidden/.game.vb"), makeImage(1024));
    const QString hiddenOnly = path(QStringLiteral("hidden"));

    // The line on standard error and JSON's "reason" lead with the true cause;
    // "message" is the window's text.
    const struct
    {
        QString file;
        const char *status;
        const char *reason;
        const char *message;
    } cases[] = {
        {empty, "LoadEmpty", "the file is empty", "File does not exist."},
        {tooShort, "LoadTooSmall", "File too small to be a VB ROM image.", "File too small to be a VB ROM image."},
        {tooLong, "TooLarge", "the file is longer than 16777216 bytes", "Unable to read file."},
        {missing, "LoadEmpty", "no such file", "File does not exist."},
        {noFolder, "LoadOpenFailed", "no such folder", "File does not exist."},
        {fifo, "LoadOpenFailed", "it is a FIFO, not a regular file", "File does not exist."},
        {unreadable, "LoadOpenFailed", "permission denied", "File does not exist."},
        {emptyFolder, "NoImage", "no image found", "no image found"},
        {hiddenOnly, "NoImage", "no image found", "no image found"},
    };
    // Arguments run "info", "--json", good, the nine cases in order, then good again.
    QStringList arguments{QStringLiteral("info"), QStringLiteral("--json"), good};
    for (const auto &c : cases)
        arguments << c.file;
    arguments << good;
    // Root reads any file: run as root, the program runs as the user nobody.
    const CliResult result = runTamaroUnprivileged(arguments, dir.path());
    EXPECT_EQ(result.exitCode, 1);
    const QJsonArray images = result.json();
    // The two subtracted items are "info" and "--json"; each file, failed or not, gives exactly
    // one JSON object, here 11.
    ASSERT_EQ(images.size(), arguments.size() - 2);
    EXPECT_EQ(images.first().toObject()[u"title"].toString(), QStringLiteral("GAME"));
    EXPECT_EQ(images.last().toObject()[u"title"].toString(), QStringLiteral("GAME"));
    const QStringList lines = result.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The two good files write nothing to standard error, so there is one line for each of the
    // nine failures, in the same order.
    ASSERT_EQ(lines.size(), images.size() - 2);
    // at starts at 1 because images[0] is the first good file; lines has no entry for it, so
    // lines[at - 1] is the error line of the same case.
    int at = 1;
    for (const auto &c : cases) {
        const QJsonObject object = images[at].toObject();
        EXPECT_EQ(object[u"schema"].toInt(), 2);
        EXPECT_EQ(object[u"path"].toString(), c.file);
        EXPECT_EQ(object[u"error"][u"status"].toString(), QLatin1String(c.status)) << c.reason;
        EXPECT_EQ(object[u"error"][u"reason"].toString(), QLatin1String(c.reason));
        EXPECT_EQ(object[u"error"][u"message"].toString(), QLatin1String(c.message));
        EXPECT_EQ(lines[at - 1], QStringLiteral("tamaro: ") + c.file + QStringLiteral(": ") + QLatin1String(c.reason));
        ++at;
    }
}

TEST_F(CliCommandsTest, ChecksumPrintsBothChecksumsPerImage)
{
    const QString first = write(QStringLiteral("a.vb"), makeImage(1024, "A"));
    const QString second = write(QStringLiteral("b.vb"), makeImage(1024, "B"));
    // The missing file between the two images makes the status 1, while both images are still
    // printed, in the order given.
    const CliResult result = runTamaro({QStringLiteral("checksum"), first, path(QStringLiteral("none.vb")), second});
    EXPECT_EQ(result.exitCode, 1);
    // A 1 KiB image is read round and round to make a block's 0x80000 reads:
    // 512 times the sum of its bytes. The 992 bytes of 0xAA sum to 168640;
    // the header ("A" or "B" and 19 spaces, five zero bytes, "EB", "VGME", 3)
    // to 1114 or 1115. With the header 512 * 169754 = 0x052E3400 and
    // 512 * 169755 = 0x052E3600; without, 512 * 168640 = 0x05258000 for both
    // (worked out by hand and with python3).
    EXPECT_EQ(result.outText(), QStringLiteral("052E3400 05258000  %1\n052E3600 05258000  %2\n").arg(first, second));
    // The missing file is reported only on standard error, with the short reason "no such file".
    EXPECT_EQ(result.errText(), QStringLiteral("tamaro: %1: no such file\n").arg(path(QStringLiteral("none.vb"))));
    // info gives the same figures.
    const QJsonArray infos = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), first, second}).json();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos[0][u"checksum_with_header"].toString(), QStringLiteral("052E3400"));
    EXPECT_EQ(infos[0][u"checksum_without_header"].toString(), QStringLiteral("05258000"));
    EXPECT_EQ(infos[1][u"checksum_with_header"].toString(), QStringLiteral("052E3600"));
    EXPECT_EQ(infos[1][u"checksum_without_header"].toString(), QStringLiteral("05258000"));
}

TEST_F(CliCommandsTest, SnippetIsTheWindowsSnippetByteForByte)
{
    // Maker "0" is one character in a two-byte field and version 255 is the largest byte value;
    // both appear in the expected lines below.
    const QString rom = write(QStringLiteral("game.vb"), makeImage(1024, "AB\"C", "0", "VXBE", 255));
    const CliResult result = runTamaro({QStringLiteral("snippet"), rom});
    EXPECT_EQ(result.exitCode, 0);
    // A single image gets no naming comment and no line break after its last line. The title is
    // split around its double quote as Chr(34) and then commented as written; String(20 -
    // Len(...), 32) pads it to 20 spaces' width and String(5, 0) adds the five zero reserved
    // bytes. The maker is padded to two characters as "0 ".
    EXPECT_EQ(result.out, QByteArray("IdentifyHeader = \"AB\" & Chr(34) & \"C\" 'AB\"C\r\n"
                                     "IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & String(5, 0)\r\n"
                                     "IdentifyHeader = IdentifyHeader & \"0 \"\r\n"
                                     "IdentifyHeader = IdentifyHeader & \"VXBE\"\r\n"
                                     "IdentifyHeader = IdentifyHeader & Chr(255)"));

    // Several: each after a comment line naming its file.
    const QString other = write(QStringLiteral("other.vb"), makeImage(1024, "X"));
    // Two images are joined with CRLF line breaks throughout, and each block opens with a "' "
    // comment line holding the file's name as encodeName bytes.
    const CliResult both = runTamaro({QStringLiteral("snippet"), rom, other});
    EXPECT_TRUE(both.out.startsWith("' " + QFile::encodeName(rom) + "\r\nIdentifyHeader = \"AB\""));
    EXPECT_TRUE(both.out.contains("Chr(255)\r\n' " + QFile::encodeName(other) + "\r\nIdentifyHeader = \"X\"\r\n"));
    // With several images the last line does end in CRLF; Chr(3) is other.vb's default version 3.
    EXPECT_TRUE(both.out.endsWith("Chr(3)\r\n"));
}

// Codes as the window's boxes show them (upper case), with a double quote or a
// byte outside printable ASCII written as Chr(n) so that every line parses.
TEST_F(CliCommandsTest, SnippetQuotesAwkwardCodesAsTheWindowShowsThem)
{
    const struct
    {
        // line3 and line4 are the expected right-hand sides for the maker and the ROM ID, one
        // quoted piece or Chr(n) at a time.
        QByteArray maker, romId, line3, line4;
    } cases[] = {
        {"a\"", "v\x01\xB1" "e", "\"A\" & Chr(34)", "\"V\" & Chr(1) & Chr(177) & \"E\""},
        {QByteArray("\0\xE9", 2), "\"\"\r\n", "\"\" & Chr(0) & Chr(233)", "\"\" & Chr(34) & Chr(34) & Chr(13) & Chr(10)"},
        {"e ", "vb\x7F ", "\"E \"", "\"VB\" & Chr(127) & \" \""},
    };
    for (const auto &c : cases) {
        const QString rom = write(QStringLiteral("game.vb"), makeImage(1024, "X", c.maker, c.romId, 1));
        const CliResult result = runTamaro({QStringLiteral("snippet"), rom});
        EXPECT_EQ(result.exitCode, 0) << c.maker.toStdString();
        // A title of plain characters has no comment after it.
        EXPECT_EQ(result.out, "IdentifyHeader = \"X\"\r\n"
                              "IdentifyHeader = IdentifyHeader & String(20 - Len(IdentifyHeader), 32) & String(5, 0)\r\n"
                              "IdentifyHeader = IdentifyHeader & "
                                  + c.line3 + "\r\nIdentifyHeader = IdentifyHeader & " + c.line4
                                  + "\r\nIdentifyHeader = IdentifyHeader & Chr(1)");
    }
}

// Without its library beside it, the program reports each file and goes on.
TEST_F(CliCommandsTest, AMissingLibraryFailsEachFileWithItsMessage)
{
    // A copy of the program alone in the temporary folder, so the library it looks for beside
    // itself is absent.
    const QString program = path(QStringLiteral("tamaro"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMARO_CLI_PATH), program));
    const QString rom = write(QStringLiteral("game.vb"), makeImage(1024));
    // The same file is given twice to show that the library failure is reported again for each
    // file rather than stopping after the first.
    const CliResult result = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom, rom}, program);
    EXPECT_EQ(result.exitCode, 1);
    const QJsonArray images = result.json();
    ASSERT_EQ(images.size(), 2);
    // Only the first object's status is checked; the two lines on standard error show that the
    // second file failed too.
    EXPECT_EQ(images[0][u"error"][u"status"].toString(), QStringLiteral("LibraryError"));
    const QStringList lines = result.errText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The file missing is named, not a name the loader tried on the way.
    EXPECT_EQ(lines[0], QStringLiteral("tamaro: %1: Unable to load the library %2: there is no such file")
                            .arg(rom, QFileInfo(program).absolutePath() + QStringLiteral("/libTamaro.so")));
}

// The program is for build machines without a display: Qt Core, never Gui or Widgets.
TEST_F(CliCommandsTest, ProgramLinksNoQtGuiOrWidgets)
{
    // readelf -d prints the dynamic section, whose NEEDED entries name the shared libraries the
    // program loads.
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(TAMARO_CLI_PATH)});
    // waitForStarted fails when readelf cannot be run, and the test is then skipped rather than
    // failed.
    if (!readelf.waitForStarted())
        GTEST_SKIP() << "readelf is not installed";
    ASSERT_TRUE(readelf.waitForFinished());
    const QString dynamic = QString::fromUtf8(readelf.readAllStandardOutput());
    ASSERT_TRUE(dynamic.contains(QStringLiteral("libQt6Core"))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(QStringLiteral("libQt6Gui"))) << dynamic.toStdString();
    EXPECT_FALSE(dynamic.contains(QStringLiteral("libQt6Widgets"))) << dynamic.toStdString();
}

// Data lost on a full disk or a closed standard output is a failure, not a
// silent success: for every kind of output, help and the version too.
TEST_F(CliCommandsTest, StandardOutputThatCannotBeWrittenGivesStatusOne)
{
    // /dev/full takes no writes: each write to it fails with "no space left on device".
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QByteArray image = makeImage(1024);
    const QByteArray rom = QFile::encodeName(write(QStringLiteral("game.vb"), image));
    // Arguments are bytes because runTamaroBytes is the runner that takes the redirection; the dry
    // runs are here because they print their changes to standard output.
    const QList<QByteArrayList> commands = {
        {"--help"},
        {"--version"},
        {"set", "--help"},
        {"info", rom},
        {"info", "--json", rom},
        {"lint", "--json", rom},
        {"checksum", rom},
        {"snippet", rom},
        {"set", rom, "--title", "NEW", "--dry-run"},
        {"pad", rom, "--size", "2K", "--dry-run"},
    };
    // "> /dev/full" leaves standard output open but failing every write, and ">&-" closes it, so
    // writing fails from the first byte.
    for (const QString &redirect : {QStringLiteral("> /dev/full"), QStringLiteral(">&-")}) {
        for (const QByteArrayList &arguments : commands) {
            // The redirection comes before the arguments, so it applies only to standard output;
            // standard error stays readable for the checks below.
            const CliResult result = runTamaroBytes(arguments, redirect);
            // Help and the version are no command's output.
            const QByteArray command = arguments.contains("--help") || arguments.contains("--version")
                                           ? QByteArray()
                                           : arguments[0] + ": ";
            EXPECT_EQ(result.exitCode, 1) << redirect.toStdString() << " " << arguments.join(' ').toStdString();
            // The whole of standard error must be this one line, for example "tamaro: info:
            // standard output could not be written" for info.
            EXPECT_EQ(result.err, "tamaro: " + command + "standard output could not be written\n");
        }
    }
    // The dry runs and read-only commands left the image as it was, whatever became of the output.
    EXPECT_EQ(read(QString::fromUtf8(rom)), image);
}

// An image that standard output does not take is not told as changed: the one
// line says it was not written.
TEST_F(CliCommandsTest, AnImageStandardOutputDoesNotTakeIsNotToldAsChanged)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QByteArray image = makeImage(1024);
    const QByteArray rom = QFile::encodeName(write(QStringLiteral("game.vb"), image));
    const QByteArray mirrored = QFile::encodeName(write(QStringLiteral("mirrored.vb"), image.repeated(2)));
    // "-o -" sends the changed image to standard output; trim works on mirrored.vb, two copies of
    // one image.
    const QList<QByteArrayList> commands = {
        {"set", rom, "--title", "NEW", "-o", "-"},
        {"set", rom, "--title", "GAME", "-o", "-"}, // nothing changes, the image still goes out
        {"pad", rom, "--size", "2K", "-o", "-"},
        {"trim", mirrored, "-o", "-"},
    };
    for (const QString &redirect : {QStringLiteral("> /dev/full"), QStringLiteral(">&-")}) {
        for (const QByteArrayList &arguments : commands) {
            const CliResult result = runTamaroBytes(arguments, redirect);
            const std::string run = redirect.toStdString() + " " + arguments.join(' ').toStdString();
            // Each run must still fail with status 1 when standard output takes no bytes,
            // including the set that changes nothing.
            EXPECT_EQ(result.exitCode, 1) << run;
            // "-" names standard output in the message. The cause that follows in parentheses is
            // not compared, as it depends on which of the two redirections failed.
            EXPECT_TRUE(result.errText().startsWith(
                QStringLiteral("tamaro: -: the image could not be written to standard output (")))
                << run << ": " << result.err.toStdString();
            EXPECT_EQ(result.err.count('\n'), 1) << run << ": " << result.err.toStdString();
        }
    }
    EXPECT_EQ(read(QString::fromUtf8(rom)), image);
}

// A name whose bytes are not UTF-8 reaches the file system as given, for the
// images, -o and a DAT file: never the file whose name holds U+FFFD that Qt's
// text of it would name. Output shows such names escaped.
TEST_F(CliCommandsTest, FileNamesReachTheFileSystemAsTheBytesGiven)
{
    const QByteArray image = makeImage(1024);
    // 0xFF and 0xFE are not valid UTF-8, so this name can only be passed as raw bytes.
    const QByteArray bad = writeNative("bad\xff\xfe.vb", image);
    // This name is the UTF-8 form of two U+FFFD characters, the name a lossy text conversion of
    // the first one would give, so writing through such a conversion would change this file
    // instead.
    const QByteArray lookalike = writeNative("bad\xef\xbf\xbd\xef\xbf\xbd.vb", image);

    // With one file, set prints its change lines without the file's name in front.
    const CliResult set = runTamaroBytes({"set", bad, "--title", "NEW"});
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(set.outText(), QStringLiteral("title: \"GAME\" -> \"NEW\"\n"));
    EXPECT_EQ(readNative(bad), makeImage(1024, "NEW"));
    // The look-alike still holds the image as written, which shows the write went to the byte name
    // alone.
    EXPECT_EQ(readNative(lookalike), image);

    // nativePath only builds the path; the file does not exist until set writes it through -o.
    const QByteArray out = nativePath("out\xff.vb");
    const CliResult copied = runTamaroBytes({"set", bad, "--id", "VXXE", "-o", out});
    EXPECT_EQ(copied.exitCode, 0) << copied.err.toStdString();
    EXPECT_EQ(readNative(out), makeImage(1024, "NEW", "EB", "VXXE"));
    // Checks the other side: no file was made under the U+FFFD name.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out\uFFFD.vb"))));

    // The DAT file also has a name that is not UTF-8; dat_match appearing in the result shows it
    // was opened and read.
    const QByteArray dat = writeNative("games\xff.dat", "<datafile><game name=\"G\"><rom name=\"g.vb\" size=\"1\"/></game></datafile>");
    const CliResult info = runTamaroBytes({"info", "--json", "--dat", dat, bad});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    const QJsonObject object = info.json()[0].toObject();
    // In JSON the path holds escapes such as \xff in place of the bytes, and path_escaped says so.
    // The title is NEW because the first set in this test already changed the file.
    EXPECT_EQ(object[u"path"].toString(), QString::fromUtf8(nativePath("bad\\xff\\xfe.vb")));
    EXPECT_TRUE(object[u"path_escaped"].toBool());
    EXPECT_EQ(object[u"title"].toString(), QStringLiteral("NEW"));
    EXPECT_TRUE(object.contains(u"dat_match"));

    // A missing one is named escaped in the one line of its problem.
    const CliResult missing = runTamaroBytes({"checksum", nativePath("none\xff.vb")});
    EXPECT_EQ(missing.exitCode, 1);
    // The same escapes name a missing file in its one error line.
    EXPECT_EQ(missing.errText(), QStringLiteral("tamaro: %1: no such file\n").arg(QString::fromUtf8(nativePath("none\\xff.vb"))));
}

// Line breaks, other control characters and backslashes in a name are
// escaped where output is one line per item, and such a line starts with a
// backslash, as md5sum marks it; the snippet's comment line stays one line.
TEST_F(CliCommandsTest, NamesWithLineBreaksAreEscapedAsMd5sumDoes)
{
    // The name holds a line break, a backslash and a tab; maker ZZ makes lint print a warning
    // about the file.
    const QString odd = write(QStringLiteral("a\nb\\c\td.vb"), makeImage(1024, "GAME", "ZZ"));
    const QString plain = write(QStringLiteral("plain.vb"), makeImage(1024, "GAME", "ZZ"));
    // The form expected in output, with a line break as \n, a backslash doubled and a tab as \t.
    const QString shown = path(QStringLiteral("a\\nb\\\\c\\td.vb"));
    const struct
    {
        QStringList arguments;
        // Output is split on line breaks and this line must be one of the pieces, so it proves
        // that the escaped name never broke the line.
        QString line; // the line about the odd file
    } cases[] = {
        {{QStringLiteral("checksum"), odd}, QStringLiteral("\\%1 %2  ") + shown},
        {{QStringLiteral("info"), odd}, QStringLiteral("\\file: ") + shown},
        {{QStringLiteral("lint"), odd}, QStringLiteral("\\") + shown + QStringLiteral(": warning: the maker code \"ZZ\" is not in the manufacturer table [unknown-maker]")},
        {{QStringLiteral("set"), odd, plain, QStringLiteral("--maker"), QStringLiteral("01")}, QStringLiteral("\\") + shown + QStringLiteral(": maker: \"ZZ\" -> \"01\"")},
        {{QStringLiteral("snippet"), odd, plain}, QStringLiteral("' ") + shown + QLatin1Char('\r')},
    };
    // The real checksums come from info --json, since the name is escaped in the checksum line and
    // cannot be used to compute them here.
    const QJsonObject facts = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), odd}).json()[0].toObject();
    // JSON holds the name itself.
    EXPECT_EQ(facts[u"path"].toString(), odd);
    EXPECT_FALSE(facts.contains(u"path_escaped"));
    for (const auto &c : cases) {
        const CliResult result = runTamaro(c.arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QStringList lines = result.outText().split(QLatin1Char('\n'));
        // Only the checksum case has %1 and %2, which get the two checksums; the other cases'
        // lines are used as they are.
        const QString line = c.line.contains(QStringLiteral("%1"))
                                 ? c.line.arg(facts[u"checksum_with_header"].toString(), facts[u"checksum_without_header"].toString())
                                 : c.line;
        // With two files each line of set is led by its file's name; the escaped line starts with
        // a backslash. Snippet lines end in \r because its line breaks are CRLF, while the comment
        // line carries no leading backslash.
        EXPECT_TRUE(lines.contains(line)) << result.out.toStdString();
        // The name must appear nowhere unescaped, not even on a line other than the expected one.
        EXPECT_FALSE(result.outText().contains(odd)) << result.out.toStdString();
    }
    // On standard error the escaped name has no leading backslash: the line starts with "tamaro:
    // ", unlike the lines on standard output.
    const CliResult missing = runTamaro({QStringLiteral("info"), path(QStringLiteral("x\ny.vb"))});
    EXPECT_EQ(missing.errText(), QStringLiteral("tamaro: %1: no such file\n").arg(path(QStringLiteral("x\\ny.vb"))));
}
