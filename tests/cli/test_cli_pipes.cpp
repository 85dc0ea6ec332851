// "-" as the image: standard input in, standard output out, through the real program.
#include "CliTestSupport.h"

#include "RomHeader.h"

#include <QJsonObject>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

using CliPipesTest = CliTest;

// The path argument "-": as an image it means standard input, and after -o it means standard
// output.
const QString dash = QStringLiteral("-");

} // namespace

// Runs the real program with the image fed on standard input; the writing commands put the whole
// image on standard output and their report on standard error, so the image can go on down a pipe.
TEST_F(CliPipesTest, EachCommandReadsStandardInputAndTheWritingOnesWriteStandardOutput)
{
    // The later expected messages show this image's title as "BUILD" and its maker as "VU".
    const QByteArray image = makeImage(1024, "BUILD", "VU", "VBDM", 0, '\x33');

    // set: the image comes out with the new title; what changed goes to standard error.
    const CliResult set = runTamaroWithInput({QStringLiteral("set"), dash, QStringLiteral("--title"), QStringLiteral("MY GAME")}, image);
    EXPECT_EQ(set.exitCode, 0) << set.err.toStdString();
    QByteArray titled = image;
    // The expected image: the 20-byte title field starts RomHeader::OffsetFromEnd bytes before the
    // end, and "MY GAME" takes 7 of its bytes with 13 spaces after them.
    titled.replace(1024 - RomHeader::OffsetFromEnd, 20, QByteArray("MY GAME").leftJustified(20, ' '));
    EXPECT_EQ(set.out, titled);
    EXPECT_EQ(set.errText(), QStringLiteral("title: \"BUILD\" -> \"MY GAME\"\n"));

    // Nothing to change: the image still comes out, for the next step of the pipe.
    const CliResult same = runTamaroWithInput({QStringLiteral("set"), dash, QStringLiteral("--maker"), QStringLiteral("VU")}, image);
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, image);
    EXPECT_TRUE(same.err.isEmpty());

    // pad and trim in a pipe.
    const CliResult pad = runTamaroWithInput({QStringLiteral("pad"), dash, QStringLiteral("--size"), QStringLiteral("4K")}, image);
    EXPECT_EQ(pad.exitCode, 0) << pad.err.toStdString();
    // Padding 1024 bytes to 4K (4096, as the report shows) gives four copies of the image back to
    // back.
    EXPECT_EQ(pad.out, image.repeated(4));
    EXPECT_EQ(pad.errText(), QStringLiteral("size: 1024 -> 4096\n"));
    // trim is fed pad's standard output and gives back the original 1024 bytes.
    const CliResult trim = runTamaroWithInput({QStringLiteral("trim"), dash}, pad.out);
    EXPECT_EQ(trim.exitCode, 0);
    EXPECT_EQ(trim.out, image);

    // A dry run writes no image: its report is the output.
    const CliResult dry = runTamaroWithInput({QStringLiteral("pad"), dash, QStringLiteral("--size"), QStringLiteral("4K"),
                                              QStringLiteral("--dry-run")}, image);
    // With no image on standard output, the report that would go to standard error is printed
    // there instead.
    EXPECT_EQ(dry.outText(), QStringLiteral("size: 1024 -> 4096\n"));

    // A file in, standard output out; the file stays as it was.
    const QString rom = write(QStringLiteral("game.vb"), image);
    const CliResult toOut = runTamaro({QStringLiteral("set"), rom, QStringLiteral("--title"), QStringLiteral("MY GAME"),
                                       QStringLiteral("-o"), dash});
    EXPECT_EQ(toOut.exitCode, 0);
    EXPECT_EQ(toOut.out, titled);
    EXPECT_EQ(read(rom), image);
    // Standard input in, a file out.
    const QString written = path(QStringLiteral("out.vb"));
    // With a file as the output, standard output carries no image, so the change report is printed
    // there.
    const CliResult toFile = runTamaroWithInput({QStringLiteral("set"), dash, QStringLiteral("--title"), QStringLiteral("MY GAME"),
                                                 QStringLiteral("-o"), written}, image);
    EXPECT_EQ(toFile.exitCode, 0);
    EXPECT_EQ(toFile.outText(), QStringLiteral("title: \"BUILD\" -> \"MY GAME\"\n"));
    EXPECT_EQ(read(written), titled);

    // The reading commands name the image "-".
    const CliResult info = runTamaroWithInput({QStringLiteral("info"), QStringLiteral("--json"), dash, rom}, image);
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.json()[0][u"path"].toString(), dash);
    EXPECT_EQ(info.json()[1][u"path"].toString(), rom);
    const CliResult checksum = runTamaroWithInput({QStringLiteral("checksum"), dash}, image);
    // The checksum line ends with two spaces and the image's name, here "-".
    EXPECT_TRUE(checksum.outText().endsWith(QStringLiteral("  -\n"))) << checksum.out.toStdString();
    const CliResult lint = runTamaroWithInput({QStringLiteral("lint"), QStringLiteral("--json"), dash}, image);
    EXPECT_EQ(lint.json()[0][u"path"].toString(), dash);
}

// Each case expects exactly one line on standard error: status 1 when the data fails, and status 2
// when "-" is misused, such as naming it twice or sending several images to standard output.
TEST_F(CliPipesTest, BadInputAndMisuseFailWithOneLine)
{
    const QByteArray image = makeImage(1024);
    const QString rom = write(QStringLiteral("game.vb"), image);
    struct Case
    {
        const char *name;
        QStringList arguments;
        QByteArray input;
        int status;
        QString message; // the start of the one line
    };
    const QString emptyInput = QStringLiteral("tamaro: -: standard input is empty\n");
    // 17 << 20 is 17 MiB and 8 << 20 is 8 MiB; the expected message measures the 8 MiB image
    // against a 4 MiB limit.
    const QList<Case> cases{
        {"not an image", {QStringLiteral("info"), dash}, QByteArray("hello"), 1, QStringLiteral("tamaro: -: File too small")},
        {"empty input", {QStringLiteral("set"), dash, QStringLiteral("--version"), QStringLiteral("1")}, QByteArray(), 1,
         emptyInput},
        {"empty input to a reading command", {QStringLiteral("info"), dash}, QByteArray(), 1, emptyInput},
        {"empty input in JSON", {QStringLiteral("lint"), QStringLiteral("--json"), dash}, QByteArray(), 1, emptyInput},
        {"longer than the console's address space", {QStringLiteral("info"), dash}, makeImage(17 << 20), 1,
         QStringLiteral("tamaro: -: standard input is longer than")},
        {"longer than the library saves", {QStringLiteral("trim"), dash}, makeImage(8 << 20), 1,
         QStringLiteral("tamaro: -: the image is 8 MiB; the largest image the library saves is 4 MiB\n")},
        {"two standard inputs", {QStringLiteral("info"), dash, dash}, image, 2, QStringLiteral("tamaro: info: ")},
        {"standard output for several images", {QStringLiteral("trim"), dash, rom}, image, 2, QStringLiteral("tamaro: trim: ")},
    };
    for (const Case &c : cases) {
        const CliResult result = runTamaroWithInput(c.arguments, c.input);
        EXPECT_EQ(result.exitCode, c.status) << c.name;
        // The --json case still prints its array on standard output, with the failure under
        // error.reason; it is the only --json case, so the reason is fixed.
        if (c.arguments.contains(QStringLiteral("--json"))) {
            EXPECT_EQ(result.json()[0][u"error"][u"reason"].toString(), QStringLiteral("standard input is empty")) << c.name;
        } else {
            EXPECT_TRUE(result.out.isEmpty()) << c.name;
        }
        EXPECT_EQ(result.err.count('\n'), 1) << c.name << ": " << result.err.toStdString();
        EXPECT_TRUE(result.errText().startsWith(c.message)) << c.name << ": " << result.err.toStdString();
    }
    // The file named in the trim case is left as it was after the usage error.
    EXPECT_EQ(read(rom), image);
}

// A terminal takes text but no image: the writing commands refuse before
// reading anything.
TEST_F(CliPipesTest, ATerminalOnStandardOutputTakesNoImage)
{
    // A pseudo-terminal: O_NOCTTY keeps it from becoming this process's controlling terminal, and
    // grantpt and unlockpt must succeed before ptsname gives the device handed to the child as its
    // standard output.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const QString device = QString::fromLocal8Bit(ptsname(terminal));

    const QByteArray image = makeImage(1024);
    const QString rom = write(QStringLiteral("game.vb"), image);
    const CliResult refused = runTamaroWithInput({QStringLiteral("set"), dash, QStringLiteral("--title"), QStringLiteral("X")},
                                                 image, device);
    // Status 2, a usage error, whose message mentions the terminal.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.errText().contains(QStringLiteral("terminal"))) << refused.err.toStdString();
    const CliResult toTerminal = runTamaro({QStringLiteral("pad"), rom, QStringLiteral("--size"), QStringLiteral("4K"),
                                            QStringLiteral("-o"), dash});
    // (Standard output of runTamaro is a pipe: this one is allowed.)
    EXPECT_EQ(toTerminal.exitCode, 0);
    EXPECT_EQ(toTerminal.out, image.repeated(4));
    // info prints text, so the same terminal is accepted.
    const CliResult text = runTamaroWithInput({QStringLiteral("info"), dash}, image, device);
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    close(terminal);
}
