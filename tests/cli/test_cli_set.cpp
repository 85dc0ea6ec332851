/*
 * Drives the real program's set command, and pad where -o is tested, against image files in the
 * test folder, then checks the bytes written, the reports and the exit statuses. CliSetTest adds
 * two helpers: withoutHeader blanks the header so two images can be compared everywhere else, and
 * info runs info --json on one file and returns its object. Each test writes images with write,
 * runs the program, then reads the files back to show what was or was not written. As the
 * expectations show, status 0 is success, 1 a file that failed, 2 a usage error and 4 a --check
 * difference.
 */
#include "CliTestSupport.h"

#include "HeaderCharset.h"
#include "RomHeader.h"
#include "ShiftJis.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>

#include <iterator>

namespace {

class CliSetTest : public CliTest
{
protected:
    // The image with its header's 32 bytes replaced, for comparing everything else.
    static QByteArray withoutHeader(QByteArray image)
    {
        // The header starts RomHeader::OffsetFromEnd bytes before the end; the zeroing works on
        // the by-value copy, so the caller's image is untouched.
        return image.replace(image.size() - RomHeader::OffsetFromEnd, RomHeader::Size, QByteArray(RomHeader::Size, 0));
    }

    // Expects info to succeed, then returns the first object of its JSON array, the one for rom.
    QJsonObject info(const QString &rom)
    {
        const CliResult result = runTamaro({QStringLiteral("info"), QStringLiteral("--json"), rom});
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.json().at(0).toObject();
    }
};

} // namespace

TEST_F(CliSetTest, SetWritesTheFieldsByTheWindowsRulesAndPrintsWhatChanged)
{
    const QByteArray image = makeImage(2048);
    const QString rom = write(QStringLiteral("game.vb"), image);
    // Full-width kana become half-width with separate marks, full-width ASCII
    // and the ideographic space ASCII; codes are upper-cased.
    const CliResult result = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), QStringLiteral("ガぱー\u3000ＧO"),
                                        QStringLiteral("--maker"), QStringLiteral("0b"), QStringLiteral("--id"),
                                        QStringLiteral("VGME"), QStringLiteral("--version"), QStringLiteral("1.12")});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.err.isEmpty());
    // Worked through: ガ becomes ｶ with the separate voiced mark ﾞ, ぱ becomes ﾊ with ﾟ, ー becomes
    // ｰ, the ideographic space a plain space and Ｇ a plain G, eight characters in all; the maker
    // 0b is reported as 0B.
    EXPECT_EQ(result.outText(), QStringLiteral("title: \"GAME\" -> \"\uFF76\uFF9E\uFF8A\uFF9F\uFF70 GO\"\n"
                                               "maker: \"EB\" -> \"0B\"\n"
                                               "version: 1.3 -> 1.12\n"));
    const QByteArray saved = read(rom);
    ASSERT_EQ(saved.size(), image.size());
    // The 32 header bytes: the 8 title bytes and 12 spaces fill the 20-byte title, then come 5
    // zero bytes, the maker "0B", the ID "VGME" and the version byte 0x0C, which is 12 and prints
    // as 1.12.
    EXPECT_EQ(saved.mid(tamaro_test::headerOffset(2048), 32),
              QByteArray("\xB6\xDE\xCA\xDF\xB0 GO") + QByteArray(12, ' ') + QByteArray(5, '\0') + "0BVGME\x0C");
    // Only the header differs from the image as it was.
    EXPECT_EQ(withoutHeader(saved), withoutHeader(image));

    // The same again changes nothing, prints nothing and does not write.
    const CliResult again = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--version"), QStringLiteral("12")});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(again.out.isEmpty());
}

TEST_F(CliSetTest, OutputFileAndDryRunLeaveTheInputAlone)
{
    const QByteArray image = makeImage(1024);
    const QString rom = write(QStringLiteral("game.vb"), image);
    const QString out = path(QStringLiteral("out.vb"));

    // --dry-run may come before the image; together with -o it reports the change on standard
    // output, yet creates no output file and leaves the input as it was.
    const CliResult dry = runTamaro({QStringLiteral("set"), QStringLiteral("--dry-run"), rom, QStringLiteral("--title"),
                                     QStringLiteral("NEW"), QStringLiteral("-o"), out});
    EXPECT_EQ(dry.exitCode, 0);
    EXPECT_EQ(dry.outText(), QStringLiteral("title: \"GAME\" -> \"NEW\"\n"));
    EXPECT_EQ(read(rom), image);
    EXPECT_FALSE(QFile::exists(out));

    const CliResult written = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), QStringLiteral("NEW"),
                                         QStringLiteral("-o"), out});
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(read(rom), image);
    EXPECT_EQ(info(out)[u"title"].toString(), QStringLiteral("NEW"));

    // A save that fails: the save's message with the reason, status 1, and
    // no line that tells of a change that was not made.
    QDir().mkdir(path(QStringLiteral("folder.vb")));
    const struct
    {
        QString target;
        const char *reason;
    } failures[] = {
        {path(QStringLiteral("no/such/out.vb")), "no such folder"},
        {path(QStringLiteral("folder.vb")), "it is a folder"},
    };
    // Both set and pad are tried against each failing target; each must give status 1, the save
    // message with its reason, and nothing on standard output.
    for (const auto &failure : failures) {
        for (const QStringList &change : {QStringList{QStringLiteral("set"), rom, QStringLiteral("--id"), QStringLiteral("VXXE")},
                                          QStringList{QStringLiteral("pad"), rom, QStringLiteral("--size"), QStringLiteral("2K")}}) {
            const CliResult failed = runTamaro(change + QStringList{QStringLiteral("-o"), failure.target});
            EXPECT_EQ(failed.exitCode, 1);
            EXPECT_EQ(failed.errText(), QStringLiteral("tamaro: %1: Unable to save file. (%2)\n").arg(failure.target, QLatin1String(failure.reason)));
            EXPECT_TRUE(failed.out.isEmpty()) << failed.out.toStdString();
        }
    }
    EXPECT_EQ(read(rom), image);
}

TEST_F(CliSetTest, SeveralImagesNameTheirFileAndAFailureStopsNoOther)
{
    const QString a = write(QStringLiteral("a.vb"), makeImage(1024, "A"));
    const QString b = write(QStringLiteral("b.vb"), makeImage(1024, "B"));
    // 100 bytes are refused as too small to be an image.
    const QString bad = write(QStringLiteral("bad.vb"), QByteArray(100, 'x'));
    // The library loads no image whose reserved bytes 20 to 23 are not all zero.
    QByteArray refusedImage = makeImage(1024, "R");
    // Byte 22 is the third reserved byte, matching the 0x40 that the expected message lists third.
    refusedImage[RomHeader::offsetIn(1024) + 22] = '\x40';
    const QString refused = write(QStringLiteral("refused.vb"), refusedImage);
    const CliResult result =
        runTamaro({QStringLiteral("set"), QStringLiteral("--maker"), QStringLiteral("01"), a, bad, refused, b});
    // Status 1 comes from the two failed files, yet a and b are both changed; with several images,
    // each report line starts with its file's path.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.outText(), QStringLiteral("%1: maker: \"EB\" -> \"01\"\n%2: maker: \"EB\" -> \"01\"\n").arg(a, b));
    EXPECT_EQ(result.errText(),
              QStringLiteral("tamaro: %1: File too small to be a VB ROM image.\n"
                             "tamaro: %2: Invalid VB ROM image. (the reserved bytes at header offsets 20 to 23 are "
                             "0x00 0x00 0x40 0x00; the library loads only images where they are all zero)\n")
                  .arg(bad, refused));
    // info shows maker code 01 by the maker name Nintendo.
    EXPECT_EQ(info(b)[u"maker_name"].toString(), QStringLiteral("Nintendo"));
    EXPECT_EQ(read(bad), QByteArray(100, 'x'));
    // The files that failed are not written.
    EXPECT_EQ(read(refused), refusedImage);
}

TEST_F(CliSetTest, BadValuesAreUsageErrorsThatWriteNothing)
{
    const QByteArray image = makeImage(1024);
    const QString rom = write(QStringLiteral("game.vb"), image);
    const QString set = QStringLiteral("set");
    // Each case is a usage error: status 2, no output, and a line that begins "tamaro: set: "
    // followed by the message. Places count characters from 1, so in "ABCDEFGHIJKLMNOPQRSゴ"
    // nineteen bytes leave one byte free, too few for the two-byte ゴ at place 20. The version
    // takes neither 256, 2.1 nor a negative number.
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{set, rom}, QStringLiteral("nothing to set")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("ABΩ€")},
         QStringLiteral("--title: the character \"Ω\" (U+03A9) at place 3 has no header byte")},
        // Bytes that emulators read as other characters (0xE9 starts a
        // two-byte Shift-JIS character) are not taken from typed text.
        {{set, rom, QStringLiteral("--title"), QStringLiteral("Café")},
         QStringLiteral("--title: the character \"é\" (U+00E9) at place 4 is not printable ASCII or half-width katakana")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("A\tB")},
         QStringLiteral("--title: the character U+0009 at place 2 is not printable ASCII or half-width katakana")},
        {{set, rom, QStringLiteral("--maker"), QStringLiteral("0\u0081")},
         QStringLiteral("--maker: the character U+0081 at place 2 is not printable ASCII or half-width katakana")},
        {{set, rom, QStringLiteral("--id"), QStringLiteral("V€BE")},
         QStringLiteral("--id: the character \"€\" (U+20AC) at place 2 is not printable ASCII or half-width katakana")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("A\U0001F600")},
         QStringLiteral("--title: the character \"\U0001F600\" (U+1F600) at place 2 has no header byte")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("ヰ")},
         QStringLiteral("--title: the character \"ヰ\" (U+30F0) at place 1 has no header byte")},
        // Ten voiced kana are twenty bytes; the eleventh character does not fit.
        {{set, rom, QStringLiteral("--title"), QStringLiteral("ガギグゲゴザジズゼゾA")},
         QStringLiteral("--title: the character \"A\" (U+0041) at place 11 goes past the 20 bytes the field holds")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("ABCDEFGHIJKLMNOPQRSゴ")},
         QStringLiteral("--title: the character \"ゴ\" (U+30B4) at place 20 goes past the 20 bytes the field holds")},
        {{set, rom, QStringLiteral("--maker"), QStringLiteral("ABC")},
         QStringLiteral("--maker: the character \"C\" (U+0043) at place 3 goes past the 2 bytes the field holds")},
        {{set, rom, QStringLiteral("--id"), QStringLiteral("V\u3042BE")},
         QStringLiteral("--id: the character \"\u3042\" (U+3042) at place 2 has no header byte")},
        {{set, rom, QStringLiteral("--version"), QStringLiteral("256")}, QStringLiteral("--version: \"256\" is not a version")},
        {{set, rom, QStringLiteral("--version"), QStringLiteral("2.1")}, QStringLiteral("--version: \"2.1\" is not a version")},
        {{set, rom, QStringLiteral("--version"), QStringLiteral("-1")}, QStringLiteral("--version: \"-1\" is not a version")},
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("4g")},
         QStringLiteral("--title-hex: \"g\" is not a hexadecimal digit")},
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("414")},
         QStringLiteral("--title-hex: an odd number of hexadecimal digits")},
        // Spaces go between whole bytes only; digits are ASCII digits.
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("41 4 41")},
         QStringLiteral("--title-hex: an odd number of hexadecimal digits in \"4\"")},
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("\uFF14\uFF11")},
         QStringLiteral("--title-hex: \"\uFF14\" is not a hexadecimal digit")},
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("\u0664\u0661")},
         QStringLiteral("--title-hex: \"\u0664\" is not a hexadecimal digit")},
        {{set, rom, QStringLiteral("--title-hex"), QStringLiteral("41").repeated(21)},
         QStringLiteral("--title-hex: 21 bytes; a title holds at most 20")},
        {{set, rom, QStringLiteral("--title"), QStringLiteral("A"), QStringLiteral("--title-hex"), QStringLiteral("41")},
         QStringLiteral("give either --title or --title-hex")},
        {{set, rom, rom, QStringLiteral("--title"), QStringLiteral("A"), QStringLiteral("-o"), path(QStringLiteral("o.vb"))},
         QStringLiteral("-o takes one file name and one ROM image")},
    };
    for (const auto &c : cases) {
        const CliResult result = runTamaro(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message.toStdString();
        EXPECT_TRUE(result.errText().startsWith(QStringLiteral("tamaro: set: ") + c.message)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
    // Bytes that are not UTF-8 (a Latin-1 shell) are named as bytes, placed
    // among the characters around them.
    const struct
    {
        // Raw bytes are sent through runTamaroBytes so arguments that are not valid UTF-8 reach
        // the program unchanged. A valid character counts as one place and each bad byte as one
        // more: in the second case the first three bytes decode to ガ at place 1, so 0xFF is place
        // 2, and in "V\xE3\x81" the cut-off sequence is named by its first byte.
        QByteArray option, value;
        QString message;
    } byteCases[] = {
        {"--title", "caf\xE9", QStringLiteral("--title: the byte 0xE9 at place 4 is not UTF-8 text")},
        {"--title", "\xE3\x82\xAC\xFF", QStringLiteral("--title: the byte 0xFF at place 2 is not UTF-8 text")},
        {"--id", "V\xE3\x81", QStringLiteral("--id: the byte 0xE3 at place 2 is not UTF-8 text")},
        {"--maker", "\x80", QStringLiteral("--maker: the byte 0x80 at place 1 is not UTF-8 text")},
        {"--title-hex", "4\xB1", QStringLiteral("--title-hex: the byte 0xB1 at place 2 is not UTF-8 text")},
        {"--version", "1.\xB2", QStringLiteral("--version: the byte 0xB2 at place 3 is not UTF-8 text")},
    };
    for (const auto &c : byteCases) {
        // The arguments go as bytes, so the path is encoded the way the file system names it.
        const CliResult result = runTamaroBytes({"set", QFile::encodeName(rom), c.option, c.value});
        EXPECT_EQ(result.exitCode, 2) << c.message.toStdString();
        EXPECT_EQ(result.errText(), QStringLiteral("tamaro: set: ") + c.message + u'\n');
        EXPECT_TRUE(result.out.isEmpty());
    }
    EXPECT_EQ(read(rom), image);
    // The folder still holds only game.vb: no case created o.vb or left any other file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("game.vb")});
}

// Every byte value a title can hold comes back from info as it was set: as
// hexadecimal (all 256), and as typed text for the bytes that read back as
// typed; typed text with any other byte is refused.
TEST_F(CliSetTest, EveryTitleByteRoundTripsThroughSetAndInfo)
{
    // The character each byte from 0x80 on shows as: code page 1252, its five
    // undefined bytes keeping their C1 codes, and half-width katakana from
    // 0xA1 to 0xDF (python3's cp1252 and shift_jis codecs, a byte at a time).
    // 0x00 to 0x7F are ASCII.
    static constexpr char16_t high[] = u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021" // 80
                                       u"\u02C6\u2030\u0160\u2039\u0152\u008D\u017D\u008F" // 88
                                       u"\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014" // 90
                                       u"\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178" // 98
                                       u"\u00A0\uFF61\uFF62\uFF63\uFF64\uFF65\uFF66\uFF67" // A0
                                       u"\uFF68\uFF69\uFF6A\uFF6B\uFF6C\uFF6D\uFF6E\uFF6F" // A8
                                       u"\uFF70\uFF71\uFF72\uFF73\uFF74\uFF75\uFF76\uFF77" // B0
                                       u"\uFF78\uFF79\uFF7A\uFF7B\uFF7C\uFF7D\uFF7E\uFF7F" // B8
                                       u"\uFF80\uFF81\uFF82\uFF83\uFF84\uFF85\uFF86\uFF87" // C0
                                       u"\uFF88\uFF89\uFF8A\uFF8B\uFF8C\uFF8D\uFF8E\uFF8F" // C8
                                       u"\uFF90\uFF91\uFF92\uFF93\uFF94\uFF95\uFF96\uFF97" // D0
                                       u"\uFF98\uFF99\uFF9A\uFF9B\uFF9C\uFF9D\uFF9E\uFF9F" // D8
                                       u"\u00E0\u00E1\u00E2\u00E3\u00E4\u00E5\u00E6\u00E7" // E0
                                       u"\u00E8\u00E9\u00EA\u00EB\u00EC\u00ED\u00EE\u00EF" // E8
                                       u"\u00F0\u00F1\u00F2\u00F3\u00F4\u00F5\u00F6\u00F7" // F0
                                       u"\u00F8\u00F9\u00FA\u00FB\u00FC\u00FD\u00FE\u00FF"; // F8
    // 128 characters for bytes 0x80 to 0xFF, plus the string's terminating zero.
    static_assert(std::size(high) == 128 + 1);
    // Turns header bytes into the text info shows for them, one character per byte.
    const auto textOf = [](const QByteArray &bytes) {
        QString text;
        for (const char byte : bytes)
            text += uint8_t(byte) < 0x80 ? QChar(char16_t(uint8_t(byte))) : QChar(high[uint8_t(byte) - 0x80]);
        return text;
    };
    // The bytes typed text may hold: printable ASCII, 0x20 to 0x7E, and
    // half-width katakana, 0xA1 to 0xDF; Shift-JIS reads any other byte
    // otherwise or not at all.
    const auto typable = [](uint8_t byte) { return (byte >= 0x20 && byte <= 0x7E) || (byte >= 0xA1 && byte <= 0xDF); };

    const QString rom = write(QStringLiteral("game.vb"), makeImage(1024));
    // Takes the 256 byte values in rows of 20: thirteen rows, the last holding only the 16 bytes
    // 0xF0 to 0xFF.
    for (int first = 0; first < 256; first += 20) {
        QByteArray bytes;
        for (int value = first; value < std::min(first + 20, 256); ++value)
            bytes += char(value);
        // As set does, the stored field is padded with spaces to 20 bytes; the last row gets four.
        const QByteArray stored = bytes.leftJustified(20, ' ');
        // The header text trims trailing spaces only.
        QString shown = textOf(stored);
        while (shown.endsWith(QLatin1Char(' ')))
            shown.chop(1);

        // Every other row in the spaced form info prints.
        const CliResult hex = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title-hex"),
                                         QString::fromLatin1(bytes.toHex(first % 40 == 0 ? '\0' : ' '))});
        ASSERT_EQ(hex.exitCode, 0) << hex.err.toStdString();
        QJsonObject read = info(rom);
        // title_hex is expected to show all 20 stored bytes, padding included, without spaces.
        EXPECT_EQ(read[u"title_hex"].toString(), QString::fromLatin1(stored.toHex())) << first;
        EXPECT_EQ(read[u"title"].toString(), shown) << first;

        // Resets the title to "-" so that a refused attempt can be seen leaving it there.
        runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), QStringLiteral("-")});
        QByteArray typed;
        // typed keeps only the bytes that typable allows; for the row at 20, bytes 0x14 to 0x27,
        // that is 0x20 to 0x27, eight bytes.
        for (const char byte : bytes) {
            if (typable(uint8_t(byte)))
                typed += byte;
        }
        // Any untypable byte in the row makes the whole text a usage error that leaves the title
        // unchanged.
        if (typed.size() < bytes.size()) {
            // Byte 0 cannot be carried on a command line.
            const QByteArray all = first == 0 ? bytes.mid(1) : bytes;
            const CliResult refused = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), textOf(all)});
            EXPECT_EQ(refused.exitCode, 2) << first;
            EXPECT_EQ(info(rom)[u"title"].toString(), QStringLiteral("-")) << first;
        }
        // The typable subset goes in as text and comes back as the same bytes; for the first row
        // nothing is typable, so the empty text stores 20 spaces.
        const CliResult text = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), textOf(typed)});
        ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
        read = info(rom);
        EXPECT_EQ(read[u"title_hex"].toString(), QString::fromLatin1(typed.leftJustified(20, ' ').toHex())) << first;
    }
}

// --check compares and writes nothing: 0 when the header holds the values, 4
// with the fields that differ otherwise; a failed file still outranks it.
TEST_F(CliSetTest, CheckWritesNothingAndGivesStatusFourForDifferences)
{
    // Version byte 2, which the report shows as 1.2.
    const QByteArray image = makeImage(1024, "MY GAME", "VU", "VMGM", 2);
    const QString rom = write(QStringLiteral("game.vb"), image);
    struct Case
    {
        const char *name;
        QStringList options;
        int status;
        QString out;
    };
    // "vmgm" is upper-cased to the VMGM already stored, so the first case differs nowhere; in the
    // second the maker matches, so only title and version are listed.
    const QList<Case> cases{
        {"all equal", {QStringLiteral("--title"), QStringLiteral("MY GAME"), QStringLiteral("--id"), QStringLiteral("vmgm"),
                       QStringLiteral("--version"), QStringLiteral("1.2")}, 0, QString()},
        {"two differ", {QStringLiteral("--title"), QStringLiteral("OTHER"), QStringLiteral("--maker"), QStringLiteral("VU"),
                        QStringLiteral("--version"), QStringLiteral("3")}, 4,
         QStringLiteral("title: \"MY GAME\" -> \"OTHER\"\nversion: 1.2 -> 1.3\n")},
    };
    for (const Case &c : cases) {
        const CliResult result = runTamaro(QStringList{QStringLiteral("set"), QStringLiteral("--check"), rom} + c.options);
        EXPECT_EQ(result.exitCode, c.status) << c.name << result.err.toStdString();
        EXPECT_EQ(result.outText(), c.out) << c.name;
        EXPECT_TRUE(result.err.isEmpty()) << c.name;
        EXPECT_EQ(read(rom), image) << c.name;
        // The same from standard input: a report, never an image.
        const CliResult piped = runTamaroWithInput(QStringList{QStringLiteral("set"), QStringLiteral("--check"), QStringLiteral("-")}
                                                   + c.options, image);
        EXPECT_EQ(piped.exitCode, c.status) << c.name;
        EXPECT_EQ(piped.outText(), c.out) << c.name;
    }

    // A missing second file gives status 1, though the first file differs and would give 4.
    const CliResult failed = runTamaro({QStringLiteral("set"), QStringLiteral("--check"), rom, path(QStringLiteral("none.vb")),
                                        QStringLiteral("--title"), QStringLiteral("OTHER")});
    EXPECT_EQ(failed.exitCode, 1);
    // --check with -o is a usage error, status 2, and creates no file.
    const CliResult withOutput = runTamaro({QStringLiteral("set"), QStringLiteral("--check"), rom, QStringLiteral("--title"),
                                            QStringLiteral("OTHER"), QStringLiteral("-o"), path(QStringLiteral("out.vb"))});
    EXPECT_EQ(withOutput.exitCode, 2);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.vb"))));
    EXPECT_EQ(read(rom), image);
}
