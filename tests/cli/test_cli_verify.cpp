// verify and rename, and the richer DAT match of info.
#include "CliTestSupport.h"

#include "ArchiveTestSupport.h"
#include "DatFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// One game used both as a DAT entry and as an image file, so one value can build the entry and the
// file that should match it.
struct Game
{
    // Written as the game name, and with ".vb" added as the ROM name. The rename tests expect
    // these ROM names, such as Alpha.vb.
    QByteArray name;
    QByteArray bytes;
    // The serial the DAT lists. It can differ from the code `makeImage` puts in the header:
    // gamma's header says "VGMJ" while its DAT serial is "VGMX", which is the serial mismatch
    // verify reports.
    QByteArray serial;
};

// Fixture for the verify, rename and info runs: its helpers write DATs, software lists and
// archives into the test folder through `write`, and four fixed games serve as entries and images.
// `write`, `path`, `read`, `dir` and `runTamaro` are inherited from CliTest.
class CliVerifyTest : public CliTest
{
protected:
    // A clrmamepro DAT of the games, with SHA-1 and serials.
    QString writeDat(const QString &name, const QList<Game> &games)
    {
        // The header block names the set. Every game after it becomes one line with a single rom,
        // described by size and SHA-1 only.
        QByteArray text = "clrmamepro ( name \"Test set\" )\n";
        for (const Game &game : games) {
            // The SHA-1 is the lowercase hex of the bytes, so an image holding exactly
            // `game.bytes` matches by digest. The size is the byte count, for example 2048 for
            // alpha.
            text += "game ( name \"" + game.name + "\" serial \"" + game.serial + "\" rom ( name \"" + game.name
                    + ".vb\" size " + QByteArray::number(game.bytes.size()) + " sha1 "
                    + QCryptographicHash::hash(game.bytes, QCryptographicHash::Sha1).toHex() + " ) )\n";
        }
        // Returns the path of the written file, which the tests pass after --dat.
        return write(name, text);
    }

    // The same games as MAME's software list gives them: short names, the
    // serial in its "VUE-XXXX-JPN" form, SHA-1 alone.
    QString writeSoftwareList(const QString &name, const QList<Game> &games)
    {
        // No header block here: the root element names the list "vboy", and each game becomes one
        // software element.
        QByteArray text = "<softwarelist name=\"vboy\">\n";
        for (const Game &game : games) {
            // The software and rom names are lowercased ("alpha", "alpha.bin") and the description
            // keeps the case. The serial is wrapped as "VUE-" + serial + "-JPN", for example
            // VUE-VALJ-JPN. The dataarea and rom sizes are both the image's byte count.
            text += "<software name=\"" + game.name.toLower() + "\"><description>" + game.name
                    + "</description><info name=\"serial\" value=\"VUE-" + game.serial
                    + "-JPN\"/><part><dataarea name=\"rom\" size=\"" + QByteArray::number(game.bytes.size())
                    + "\"><rom name=\"" + game.name.toLower() + ".bin\" size=\"" + QByteArray::number(game.bytes.size())
                    + "\" sha1=\"" + QCryptographicHash::hash(game.bytes, QCryptographicHash::Sha1).toHex()
                    + "\"/></dataarea></part></software>\n";
        }
        // The closing tag is added once, after all games, so an empty list still gives well-formed
        // XML.
        return write(name, text + "</softwarelist>\n");
    }

    QString writeGzip(const QString &name, const QByteArray &bytes)
    {
        // A gzip archive holding one member named "image" with the given bytes. The tests use it
        // to check archived images in rename, and as a fixdat target.
        return write(name, makeArchive(TestArchive::Gzip, {{"image", bytes}}));
    }

    QStringList names()
    {
        // Only files, sorted by name, so folders the tests make (such as sub or walked) never show
        // up. Comparing two calls shows whether a rename changed anything.
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    // The four games differ in size (2048, 1024, 4096 and 2048 bytes) and in the header code
    // passed as the fourth argument. Only gamma's header code differs from its DAT serial.
    const Game alpha{"Alpha", makeImage(2048, "ALPHA", "01", "VALJ", 0, '\x11'), "VALJ"};
    const Game beta{"Beta", makeImage(1024, "BETA", "01", "VBEE", 0, '\x22'), "VBEE"};
    const Game gamma{"Gamma", makeImage(4096, "GAMMA", "01", "VGMJ", 0, '\x33'), "VGMX"};
    const Game delta{"Delta", makeImage(2048, "DELTA", "01", "VDLJ", 0, '\x44'), "VDLJ"};
};

} // namespace

// Covers every per-file outcome of verify in one text run, then a run with everything present, a
// trimmed match, and a file that cannot be read.
TEST_F(CliVerifyTest, VerifyPrintsALinePerImageAndTheSummary)
{
    // Large is four copies of alpha and shares its serial. The first run then checks that a.vb,
    // whole and exact, is credited to Alpha alone and leaves Large missing.
    const Game large{"Large", alpha.bytes.repeated(4), "VALJ"};
    // Five entries in all: Alpha, Beta, Gamma, Delta and Large.
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma, delta, large});
    QByteArray damaged = delta.bytes;
    // Changing one byte keeps the size at 2048 but changes the SHA-1. The file is still named
    // after Delta's entry, so verify reports a bad dump for Delta rather than an unknown file.
    damaged[3] = 'x';
    // The list order is the argument order, and the expected image lines below follow it. u.vb has
    // a header but no entry, which makes it the one unknown file.
    const QStringList files = {
        write(QStringLiteral("a.vb"), alpha.bytes),
        write(QStringLiteral("b4.vb"), beta.bytes.repeated(4)),  // an overdump of four copies
        write(QStringLiteral("g.vb"), gamma.bytes),              // its serial in the DAT is another
        write(QStringLiteral("Delta.vb"), damaged),              // named as an entry, bytes changed
        write(QStringLiteral("u.vb"), makeImage(1024, "ODD", "01", "VODJ", 0, '\x55')),
    };
    // The images follow the options, so `files[i]` indexes each expected line.
    const CliResult result = runTamaro(QStringList{QStringLiteral("verify"), QStringLiteral("--dat"), dat} + files);
    // 4 comes with missing entries, bad dumps, mismatches or unknown files. The error stream is
    // printed on failure.
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    // Present is 3 of 5: Alpha, Beta and Gamma. Gamma counts even with its serial mismatch, while
    // the bad dump leaves Delta missing. The missing lines follow all image lines, and each names
    // its DAT.
    EXPECT_EQ(result.outText(), files[0] + QStringLiteral(": ok [Alpha]\n")
                                    + files[1] + QStringLiteral(": ok (mirrored, 4 copies) [Beta]\n")
                                    + files[2] + QStringLiteral(": serial mismatch (the header's \"VGMJ\" is not VGMX) [Gamma]\n")
                                    + files[3] + QStringLiteral(": bad dump [Delta]\n")
                                    + files[4] + QStringLiteral(": unknown\n")
                                    // a.vb counts for Alpha only; Large, four copies of it, is missing
                                    + QStringLiteral("missing: Delta [%1]\nmissing: Large [%1]\n").arg(dat)
                                    + QStringLiteral("summary: 3 of 5 entries present, 2 missing; files unknown: 1, "
                                                     "bad dumps: 1, serial mismatches: 1\n"));
    // The problems are reported on standard output only, and nothing reaches the error stream.
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

    // Every entry of two DATs present, one image trimmed from its entry: 0.
    const QString second = writeDat(QStringLiteral("second.dat"), {large});
    // The two DATs are read together, and their entries are summed: 2 + 1 = 3.
    const QString first = writeDat(QStringLiteral("first.dat"), {alpha, beta});
    // a.vb matches Alpha, b4.vb matches Beta as a mirror, and l.vb matches Large exactly.
    const CliResult complete = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), first, QStringLiteral("--dat"),
                                          second, files[0], files[1], write(QStringLiteral("l.vb"), large.bytes)});
    EXPECT_EQ(complete.exitCode, 0) << complete.outText().toStdString();
    // With no bad dumps or serial mismatches, the summary ends after the unknown count. Zero
    // counts of those kinds are left out of the line, unlike the first run's.
    EXPECT_TRUE(complete.outText().endsWith(QStringLiteral("summary: 3 of 3 entries present, 0 missing; files unknown: 0\n")))
        << complete.out.toStdString();
    // With only Large to match, a.vb is one of its four copies and is accepted as a trimmed dump
    // of it.
    const CliResult trimmed = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), second, files[0]});
    // The trimmed note gives the entry's number of copies.
    EXPECT_TRUE(trimmed.outText().startsWith(files[0] + QStringLiteral(": ok (trimmed, the entry is 4 copies) [Large]\n")));
    EXPECT_EQ(trimmed.exitCode, 0);

    // A file that cannot be read: 1, over 4; the others are still checked.
    const CliResult unread = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, path(QStringLiteral("none.vb")), files[0]});
    EXPECT_EQ(unread.exitCode, 1);
    // The unreadable file gets no line on standard output: the first line is a.vb's.
    EXPECT_TRUE(unread.outText().startsWith(files[0] + QStringLiteral(": ok [Alpha]\n")));
    // Exactly one error line, for none.vb.
    EXPECT_EQ(unread.err.count('\n'), 1) << unread.err.toStdString();
}

// Checks the JSON form of verify and the fixdat of missing entries, which is written in Logiqx
// form whatever form the input DAT has. A fixdat path in a missing folder must fail before
// anything else.
TEST_F(CliVerifyTest, VerifyWritesJsonAndAFixdatOfTheMissingEntries)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma});
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);
    const QString fixdat = path(QStringLiteral("missing.dat"));
    // `--json` and `--fixdat` are given together: the report goes to standard output and the
    // fixdat to its file.
    const CliResult result = runTamaro({QStringLiteral("verify"), QStringLiteral("--json"), QStringLiteral("--dat"), dat,
                                        QStringLiteral("--fixdat"), fixdat, rom});
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    // The JSON is an array: one object per image, then one object holding the summary. With one
    // image, that is 2 objects.
    const QJsonArray objects = result.json();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0][u"path"].toString(), rom);
    EXPECT_EQ(objects[0][u"status"].toString(), QStringLiteral("ok"));
    EXPECT_EQ(objects[0][u"match"][u"game"].toString(), QStringLiteral("Alpha"));
    // "matches" because alpha's header code and its DAT serial are both VALJ.
    EXPECT_EQ(objects[0][u"match"][u"serial"].toString(), QStringLiteral("matches"));
    EXPECT_EQ(objects[0][u"match"][u"dat"].toString(), dat);
    const QJsonObject summary = objects[1][u"summary"].toObject();
    // Three entries, one present: 1 + 2 = 3.
    EXPECT_EQ(summary[u"entries"].toInt(), 3);
    EXPECT_EQ(summary[u"present"].toInt(), 1);
    EXPECT_EQ(summary[u"missing"].toInt(), 2);
    const QJsonArray missingEntries = summary[u"missing_entries"].toArray();
    ASSERT_EQ(missingEntries.size(), 2);
    // Each missing entry carries the game, its ROM name, its description and the DAT it came from.
    // writeDat writes no description, so this one is empty.
    EXPECT_EQ(missingEntries[0], QJsonObject({{QStringLiteral("game"), QStringLiteral("Beta")},
                                              {QStringLiteral("rom"), QStringLiteral("Beta.vb")},
                                              {QStringLiteral("description"), QString()},
                                              {QStringLiteral("dat"), dat}}));
    // The missing entries keep the DAT's order, Beta before Gamma.
    EXPECT_EQ(missingEntries[1][u"game"].toString(), QStringLiteral("Gamma"));

    // The fixdat is a Logiqx DAT of the two missing entries, digests and serials kept.
    QString error;
    // Parsing the fixdat back shows it is a DAT the program itself can read. `error` is filled
    // only on failure.
    const std::optional<DatFile> missing = DatFile::read(fixdat, &error);
    ASSERT_TRUE(missing) << error.toStdString();
    EXPECT_EQ(missing->format(), DatFile::Format::Logiqx);
    ASSERT_EQ(missing->entries().size(), 2);
    EXPECT_EQ(missing->entries()[0].rom, QStringLiteral("Beta.vb"));
    // The size, 1024 bytes for beta, carries over into the fixdat.
    EXPECT_EQ(missing->entries()[0].size, beta.bytes.size());
    // The fixdat keeps the DAT's serial, VGMX, and not the header's VGMJ.
    EXPECT_EQ(missing->entries()[1].serials, QStringList{QStringLiteral("VGMX")});
    // Kept as lowercase hex, as writeDat wrote it.
    EXPECT_EQ(missing->entries()[1].sha1, QCryptographicHash::hash(gamma.bytes, QCryptographicHash::Sha1).toHex());

    // A fixdat in a folder that does not exist: one line, status 2, before any image is read.
    const CliResult unwritable = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                            path(QStringLiteral("no/such/folder.dat")), rom});
    // 2 with nothing on standard output, so the fixdat target is checked before any image is read.
    EXPECT_EQ(unwritable.exitCode, 2);
    // The message names the option and the path as given.
    EXPECT_EQ(unwritable.errText(), QStringLiteral("tamaro: verify: --fixdat: %1: no such folder\n")
                                        .arg(path(QStringLiteral("no/such/folder.dat"))));
    EXPECT_TRUE(unwritable.out.isEmpty());
}

// One line per entry no image matched, after the image lines: the game, its
// description when the DAT gives another, and the DAT, escaped as file names
// are; in JSON an array in the summary. --hide-missing leaves both out.
TEST_F(CliVerifyTest, VerifyListsEachMissingEntryWithItsDat)
{
    // The second game's name holds a tab and an escape character. Its bytes (beta's) are never
    // passed as an image, so it stays missing.
    const QString first = writeDat(QStringLiteral("first.dat"), {alpha, {"Tab\tand\x1b[31mred", beta.bytes, "VBEE"}});
    // A hand-written list without serials. Its software name "gamma" differs from its description,
    // so the missing line shows the description in parentheses. Its rom is named gamma.u1.
    const QString list = write(QStringLiteral("list.xml"),
                               "<softwarelist name=\"vboy\"><software name=\"gamma\"><description>Gamma (Japan)</description>"
                               "<part><dataarea name=\"rom\" size=\"4096\"><rom name=\"gamma.u1\" size=\"4096\" sha1=\""
                                   + QCryptographicHash::hash(gamma.bytes, QCryptographicHash::Sha1).toHex()
                                   + "\"/></dataarea></part></software></softwarelist>");
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);
    // The same arguments serve all four runs: text, JSON, and both with --hide-missing.
    const QStringList arguments{QStringLiteral("verify"), QStringLiteral("--dat"), first, QStringLiteral("--dat"), list, rom};

    const CliResult text = runTamaro(arguments);
    EXPECT_EQ(text.exitCode, 4) << text.err.toStdString();
    // The escaped line starts with a backslash, which marks it: the tab shows as \t and the escape
    // character as \x1b. The list's line needs no mark. Present is 1 of 2 + 1 = 3.
    EXPECT_EQ(text.outText(), rom + QStringLiteral(": ok [Alpha]\n")
                                  + QStringLiteral("\\missing: Tab\\tand\\x1b[31mred [%1]\n").arg(first)
                                  + QStringLiteral("missing: gamma (Gamma (Japan)) [%1]\n").arg(list)
                                  + QStringLiteral("summary: 1 of 3 entries present, 2 missing; files unknown: 0\n"))
        << text.out.toStdString();
    EXPECT_TRUE(text.err.isEmpty()) << text.err.toStdString();

    // `--json` comes after the image here, so an option is also taken after the files.
    const QJsonArray json = runTamaro(QStringList{arguments} << QStringLiteral("--json")).json();
    ASSERT_EQ(json.size(), 2);
    const QJsonArray missing = json[1][u"summary"][u"missing_entries"].toArray();
    ASSERT_EQ(missing.size(), 2);
    // JSON keeps the name as the DAT has it, unescaped, since JSON escapes it itself.
    EXPECT_EQ(missing[0][u"game"].toString(), QStringLiteral("Tab\tand\x1b[31mred"));
    EXPECT_EQ(missing[0][u"dat"].toString(), first);
    // The list entry keeps its own ROM name and description, and names the list as its DAT.
    EXPECT_EQ(missing[1], QJsonObject({{QStringLiteral("game"), QStringLiteral("gamma")},
                                       {QStringLiteral("rom"), QStringLiteral("gamma.u1")},
                                       {QStringLiteral("description"), QStringLiteral("Gamma (Japan)")},
                                       {QStringLiteral("dat"), list}}));

    // Left out: the summary still counts them, and the status is still 4.
    for (const bool asJson : {false, true}) {
        // The arguments are copied, so `arguments` stays unchanged for the next pass.
        QStringList hidden = QStringList{arguments} << QStringLiteral("--hide-missing");
        if (asJson)
            hidden << QStringLiteral("--json");
        const CliResult result = runTamaro(hidden);
        // Hiding the lines does not change the status: the entries are still missing.
        EXPECT_EQ(result.exitCode, 4);
        if (asJson) {
            const QJsonObject summary = result.json()[1][u"summary"].toObject();
            // The key is left out, not given as an empty array, while the count stays.
            EXPECT_FALSE(summary.contains(u"missing_entries"));
            EXPECT_EQ(summary[u"missing"].toInt(), 2);
        } else {
            // Only the missing lines go. The image line and the summary are the same as before.
            EXPECT_EQ(result.outText(), rom + QStringLiteral(": ok [Alpha]\n")
                                            + QStringLiteral("summary: 1 of 3 entries present, 2 missing; files unknown: 0\n"));
        }
    }
}

// --fixdat writes a regular file or a new one, never over what the run reads:
// a FIFO, a device, a folder, a DAT given with --dat or an image, however the
// path reaches it, is refused before anything is read (status 2), and stays.
TEST_F(CliVerifyTest, FixdatRefusesAnythingButANewOrRegularFileThatIsNoInput)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {beta});
    // Kept to show, after all runs, that set.dat was never written.
    const QByteArray datText = read(dat);
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);
    const QString archive = writeGzip(QStringLiteral("b.gz"), beta.bytes);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sub"))));
    ASSERT_TRUE(QFile::link(dat, path(QStringLiteral("link.dat"))));
    // A hard link shares set.dat's file but not its path, so only a check of file identity can
    // tell it is the DAT.
    ASSERT_EQ(::link(QFile::encodeName(dat).constData(), QFile::encodeName(path(QStringLiteral("hard.dat"))).constData()), 0);
    const QByteArray fifo = QFile::encodeName(path(QStringLiteral("fifo")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // A device node of its own (the null device's numbers), made where the test may.
    const QByteArray device = QFile::encodeName(path(QStringLiteral("null")));
    // mknod usually needs privilege. When it fails, `haveDevice` is false and the device case
    // below is skipped.
    const bool haveDevice = ::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    // Each case gives the --fixdat target, the reason verify should print, and the images to pass.
    // The images matter for the two cases where the target is itself one of them.
    const struct
    {
        QString fixDat;
        QString problem;
        QStringList images;
    } cases[] = {
        {path(QStringLiteral("fifo")), QStringLiteral("it is a FIFO, not a regular file"), {rom}},
        {path(QStringLiteral("null")), QStringLiteral("it is a device, not a regular file"), {rom}},
        {path(QStringLiteral("sub")), QStringLiteral("it is a folder"), {rom}},
        {dat, QStringLiteral("it is the DAT read from %1; the fixdat goes to another file").arg(dat), {rom}},
        {path(QStringLiteral("sub/../set.dat")), QStringLiteral("it is the DAT read from %1; the fixdat goes to another file").arg(dat), {rom}},
        {path(QStringLiteral("link.dat")), QStringLiteral("it is the DAT read from %1; the fixdat goes to another file").arg(dat), {rom}},
        {path(QStringLiteral("hard.dat")), QStringLiteral("it is the DAT read from %1; the fixdat goes to another file").arg(dat), {rom}},
        {rom, QStringLiteral("it is the image read from %1; the fixdat goes to another file").arg(rom), {archive, rom}},
        {archive, QStringLiteral("it is the image read from %1#b; the fixdat goes to another file").arg(archive),
         {archive + QStringLiteral("#b")}},
        {QStringLiteral("-"), QStringLiteral("\"-\": standard output carries the report; a file named \"-\" is given as ./-"), {rom}},
    };
    for (const auto &c : cases) {
        // Skips the device case when no device node could be made.
        if (c.fixDat.endsWith(QStringLiteral("/null")) && !haveDevice)
            continue;
        const CliResult result = runTamaro(QStringList{QStringLiteral("verify"), QStringLiteral("--dat"), dat,
                                                       QStringLiteral("--fixdat"), c.fixDat} + c.images);
        EXPECT_EQ(result.exitCode, 2) << c.fixDat.toStdString();
        // For "-" the message names no target, since there is no file.
        const QString shownTarget = c.fixDat == u"-" ? QString() : c.fixDat + QStringLiteral(": ");
        EXPECT_EQ(result.errText(), QStringLiteral("tamaro: verify: --fixdat: ") + shownTarget + c.problem + u'\n');
        // Nothing on standard output: each refusal comes before any image line.
        EXPECT_TRUE(result.out.isEmpty()) << c.fixDat.toStdString();
    }
    struct stat info;
    // The FIFO is still a FIFO, so nothing replaced it with a regular file.
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (haveDevice) {
        ASSERT_EQ(::stat(device.constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    // The DAT's bytes are unchanged after every attempt: direct, through "..", through the
    // symbolic link and through the hard link.
    EXPECT_EQ(read(dat), datText);
    // The link itself is still a link.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.dat"))).isSymLink());
    EXPECT_EQ(read(rom), alpha.bytes);
    // The folder is still empty, so no file was created inside it.
    EXPECT_EQ(QDir(path(QStringLiteral("sub"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

    // An image found by walking a folder, or through a hard link in it, is
    // known only once read: the run goes on, and the fixdat is not written.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("walked"))));
    // walked/c.vb is given only through its folder, so verify learns its path only during the
    // walk.
    const QString walkedRom = path(QStringLiteral("walked/c.vb"));
    ASSERT_TRUE(QFile::copy(rom, walkedRom));
    // c-hard.vb lies outside the folder but is the same file as walked/c.vb.
    ASSERT_EQ(::link(QFile::encodeName(walkedRom).constData(), QFile::encodeName(path(QStringLiteral("c-hard.vb"))).constData()), 0);
    // Each target is refused only once the walk reaches the image. The run then finishes with
    // status 1 and writes no fixdat.
    for (const QString &target : {walkedRom, path(QStringLiteral("c-hard.vb"))}) {
        const CliResult walked = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                            target, path(QStringLiteral("walked"))});
        EXPECT_EQ(walked.exitCode, 1) << target.toStdString();
        // The message names the target as given and the image's path as the walk found it, so the
        // hard link is reported through walked/c.vb.
        EXPECT_EQ(walked.errText(), QStringLiteral("tamaro: %1: it is the image read from %2; the fixdat goes to another "
                                                   "file, and none was written\n").arg(target, walkedRom));
        // The walked image keeps alpha's bytes.
        EXPECT_EQ(read(walkedRom), alpha.bytes);
    }

    // The DAT on standard input, redirected from the file the fixdat names.
    const CliResult fromInput = runTamaroBytes({"verify", "--dat", "-", "--fixdat", QFile::encodeName(dat), QFile::encodeName(rom)},
                                               QStringLiteral("< '%1'").arg(dat));
    // Refused before any reading, as with the other input DATs.
    EXPECT_EQ(fromInput.exitCode, 2);
    EXPECT_EQ(fromInput.errText(), QStringLiteral("tamaro: verify: --fixdat: %1: it is the DAT read from standard input; "
                                                  "the fixdat goes to another file\n").arg(dat));
    // Standard input's file is unchanged too.
    EXPECT_EQ(read(dat), datText);

    // A regular file of another name is replaced, through a symbolic link too.
    const QString old = write(QStringLiteral("old.dat"), "old");
    // The fixdat is named only through this symbolic link.
    ASSERT_TRUE(QFile::link(old, path(QStringLiteral("old-link.dat"))));
    const CliResult replaced = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                          path(QStringLiteral("old-link.dat")), rom});
    // 4, because the run itself has a missing entry (Beta) and an unknown image (alpha's).
    EXPECT_EQ(replaced.exitCode, 4) << replaced.err.toStdString();
    // The file the link points to now holds the XML fixdat.
    EXPECT_TRUE(read(old).startsWith("<?xml")) << read(old).toStdString();
    // The link is still a link, and the target file behind it was the one replaced.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("old-link.dat"))).isSymLink());
}

// A DAT is read from a pipe (the shell's "<(...)", a FIFO) or from "-",
// standard input, once; a device is still refused.
TEST_F(CliVerifyTest, DatsAreReadFromPipesAndStandardInput)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta});
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);
    const QString summary = QStringLiteral("summary: 1 of 2 entries present, 1 missing; files unknown: 0\n");

    // bash runs the script with $0 as the program, $1 as set.dat and $2 as the image. `<(cat ...)`
    // hands verify a /dev/fd path to a pipe.
    const CliResult substituted = runTamaro({QStringLiteral("-c"), QStringLiteral("exec \"$0\" verify --dat <(cat \"$1\") \"$2\""),
                                             QStringLiteral(TAMARO_CLI_PATH), dat, rom},
                                            QStringLiteral("/bin/bash"));
    EXPECT_EQ(substituted.exitCode, 4) << substituted.err.toStdString();
    // The missing line names the DAT by its /dev/fd path, whose number varies, so only the start
    // is checked.
    EXPECT_TRUE(substituted.outText().startsWith(rom + QStringLiteral(": ok [Alpha]\nmissing: Beta [/dev/fd/")))
        << substituted.out.toStdString();
    EXPECT_TRUE(substituted.outText().endsWith(summary));

    const QString fifo = path(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // cat writes set.dat into the FIFO in the background while rename reads it as the DAT. The dry
    // run prints its plan without renaming.
    const CliResult named = runTamaro({QStringLiteral("-c"), QStringLiteral("cat \"$1\" > \"$2\" & exec \"$0\" rename --dry-run --dat \"$2\" \"$3\""),
                                       QStringLiteral(TAMARO_CLI_PATH), dat, fifo, rom},
                                      QStringLiteral("/bin/sh"));
    EXPECT_EQ(named.exitCode, 0) << named.err.toStdString();
    // The plan renames a.vb to the entry's ROM name, Alpha.vb, in the same folder.
    EXPECT_EQ(named.outText(), rom + QStringLiteral(" -> ") + path(QStringLiteral("Alpha.vb")) + u'\n');
    // A writer that closes its end unwritten: an empty DAT, refused.
    const CliResult unwritten = runTamaro({QStringLiteral("-c"), QStringLiteral(": > \"$1\" & exec \"$0\" verify --dat \"$1\" \"$2\""),
                                           QStringLiteral(TAMARO_CLI_PATH), fifo, rom},
                                          QStringLiteral("/bin/sh"));
    EXPECT_EQ(unwritten.exitCode, 2);
    // Only the start is checked, the part naming the option and the FIFO.
    EXPECT_TRUE(unwritten.errText().startsWith(QStringLiteral("tamaro: verify: --dat: %1: ").arg(fifo))) << unwritten.err.toStdString();

    // `runTamaroWithInput` feeds set.dat's bytes on standard input, where "--dat -" reads them.
    const CliResult input = runTamaroWithInput({QStringLiteral("info"), QStringLiteral("--dat"), QStringLiteral("-"), rom},
                                               read(dat));
    EXPECT_EQ(input.exitCode, 0) << input.err.toStdString();
    // info's DAT line gives the game and, in parentheses, the ROM name.
    EXPECT_TRUE(input.outText().contains(QStringLiteral("\ndat: Alpha (Alpha.vb)\n"))) << input.out.toStdString();

    // Each case must fail with status 2, this exact message and nothing on standard output.
    // Standard input still holds set.dat's bytes in each one.
    const struct
    {
        QStringList arguments;
        const char *message;
    } refused[] = {
        {{QStringLiteral("verify"), QStringLiteral("--dat"), QStringLiteral("-"), QStringLiteral("-")},
         "tamaro: verify: \"-\" (standard input) can be read once: as one DAT or as one image\n"},
        {{QStringLiteral("info"), QStringLiteral("--dat"), QStringLiteral("-"), QStringLiteral("--dat"), QStringLiteral("-"), rom},
         "tamaro: info: \"-\" (standard input) can be read once: as one DAT or as one image\n"},
        {{QStringLiteral("verify"), QStringLiteral("--dat"), QStringLiteral("/dev/zero"), rom},
         "tamaro: verify: --dat: /dev/zero: not a regular file\n"},
    };
    // The same input feeds every case, so the refusals do not depend on what standard input holds.
    for (const auto &c : refused) {
        const CliResult result = runTamaroWithInput(c.arguments, read(dat));
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_EQ(result.errText(), QLatin1String(c.message));
        EXPECT_TRUE(result.out.isEmpty());
    }
}

// Checks that one found ROM counts for every entry that lists it, across both DATs.
TEST_F(CliVerifyTest, VerifyCountsEveryEntryOfAFoundRomPresentInEveryDat)
{
    // A clrmamepro DAT listing Alpha twice (a game and a clone sharing its
    // ROM), and a software list giving the same games again. Alpha and Beta
    // (four copies of it) are found; Gamma is not.
    const Game clone{"Alpha (Clone)", alpha.bytes, "VALJ"};
    // Four entries in the DAT.
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, clone, beta, gamma});
    // Three entries in the list, for 7 in all.
    const QString list = writeSoftwareList(QStringLiteral("vboy.xml"), {gamma, beta, alpha});
    const QStringList files = {write(QStringLiteral("a.vb"), alpha.bytes),
                               write(QStringLiteral("b4.vb"), beta.bytes.repeated(4))};
    const QString fixdat = path(QStringLiteral("missing.dat"));
    const CliResult result = runTamaro(QStringList{QStringLiteral("verify"), QStringLiteral("--dat"), dat,
                                                   QStringLiteral("--dat"), list, QStringLiteral("--fixdat"), fixdat}
                                       + files);
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    // Each image line names one entry, the first match, even when more entries count it.
    EXPECT_TRUE(result.outText().startsWith(files[0] + QStringLiteral(": ok [Alpha]\n") + files[1]
                                            + QStringLiteral(": ok (mirrored, 4 copies) [Beta]\n")))
        << result.out.toStdString();
    // Present is 5: Alpha, the clone and Beta in the DAT, and beta and alpha in the list. Missing
    // is 2: Gamma in the DAT and gamma in the list.
    EXPECT_TRUE(result.outText().contains(QStringLiteral("summary: 5 of 7 entries present, 2 missing; files unknown: 0\n")))
        << result.out.toStdString();
    // Gamma, missing from both DATs, is in the fixdat once, as the first DAT names it.
    QString error;
    const std::optional<DatFile> missing = DatFile::read(fixdat, &error);
    ASSERT_TRUE(missing) << error.toStdString();
    ASSERT_EQ(missing->entries().size(), 1);
    // Named "Gamma" as the DAT writes it, not "gamma" as the list does.
    EXPECT_EQ(missing->entries()[0].game, QStringLiteral("Gamma"));

    // Without Gamma every entry of both is present: 0, and in JSON too.
    const CliResult complete = runTamaro(QStringList{QStringLiteral("verify"), QStringLiteral("--json"), QStringLiteral("--dat"),
                                                     writeDat(QStringLiteral("found.dat"), {alpha, clone, beta}),
                                                     QStringLiteral("--dat"),
                                                     writeSoftwareList(QStringLiteral("found.xml"), {beta, alpha})}
                                         + files);
    EXPECT_EQ(complete.exitCode, 0) << complete.out.toStdString();
    const QJsonArray objects = complete.json();
    ASSERT_FALSE(objects.isEmpty());
    // The summary is the last object, after the image objects.
    const QJsonObject summary = objects.last()[u"summary"].toObject();
    EXPECT_EQ(summary[u"present"].toInt(), 5);
    EXPECT_EQ(summary[u"missing"].toInt(), 0);
}

// Control characters in a DAT's texts reach no terminal raw: info, verify and
// rename escape them as file names are escaped, and mark the line; the fixdat
// keeps a tab as the DAT had it and leaves out an entry XML cannot hold.
TEST_F(CliVerifyTest, DatTextIsEscapedInLinesAndKeptOrRefusedInTheFixdat)
{
    const QByteArray sha1 = QCryptographicHash::hash(alpha.bytes, QCryptographicHash::Sha1).toHex();
    // A DAT with no header block. "Red" matches alpha by SHA-1 and holds an escape character in
    // its name and description, and a tab in its ROM name. The other two games have size 10 and a
    // CRC, so no image matches them and they end up in the fixdat step.
    const QString dat = write(QStringLiteral("odd.dat"),
                              "game ( name \"Red\x1b[31m\" description \"Red\x1b[31m Game\" rom ( name \"red\tx.vb\" size "
                                  + QByteArray::number(alpha.bytes.size()) + " sha1 " + sha1 + " ) )\n"
                                  "game ( name \"Tab\tGame\" rom ( name \"Tab Game.vb\" size 10 crc 01234567 ) )\n"
                                  "game ( name \"Esc\x1bGame\" rom ( name \"esc.vb\" size 10 crc 01234567 ) )\n");
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);

    const CliResult info = runTamaro({QStringLiteral("info"), QStringLiteral("--dat"), dat, rom});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    // No raw escape character or tab reaches standard output.
    EXPECT_FALSE(info.out.contains('\x1b') || info.out.contains('\t')) << info.out.toStdString();
    // Each escaped line starts with a backslash.
    EXPECT_TRUE(info.outText().contains(QStringLiteral("\n\\dat: Red\\x1b[31m (red\\tx.vb)\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.outText().contains(QStringLiteral("\n\\dat description: Red\\x1b[31m Game\n")));

    const QString fixdat = path(QStringLiteral("missing.dat"));
    const CliResult verify = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                        fixdat, rom});
    EXPECT_EQ(verify.exitCode, 1); // the fixdat lacks an entry
    // Here the backslash comes before the image path, since the bracketed game name on that line
    // is escaped.
    EXPECT_TRUE(verify.outText().startsWith(QStringLiteral("\\") + rom + QStringLiteral(": ok [Red\\x1b[31m]\n")))
        << verify.out.toStdString();
    // One error line, naming the entry by game and ROM, escaped. A tab is not refused: only Esc's
    // escape character is.
    EXPECT_EQ(verify.errText(), QStringLiteral("tamaro: %1: Esc\\x1bGame (esc.vb) is left out: its texts hold a control "
                                               "character, which XML cannot hold\n").arg(fixdat));
    QString error;
    const std::optional<DatFile> missing = DatFile::read(fixdat, &error);
    ASSERT_TRUE(missing) << error.toStdString();
    // The one entry written is Tab Game, with its tab kept raw.
    ASSERT_EQ(missing->entries().size(), 1);
    EXPECT_EQ(missing->entries()[0].game, QStringLiteral("Tab\tGame"));

    // Rename takes Red's ROM name and refuses it because of the tab.
    const CliResult rename = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, rom});
    EXPECT_EQ(rename.exitCode, 1);
    EXPECT_EQ(rename.errText(), QStringLiteral("tamaro: %1: not renamed to \"red\\tx.vb\": the name holds a control "
                                               "character\n").arg(rom));
}

// Checks that verify without --dat looks for MAME's list under each XDG_DATA_DIRS entry and uses
// the first one it finds.
TEST_F(CliVerifyTest, VerifyWithoutDatUsesMamesInstalledList)
{
    // MAME's list where $XDG_DATA_DIRS leads, before the one Debian installs.
    const QString share = path(QStringLiteral("share"));
    // The list path under the data folder is games/mame/hash/vboy.xml.
    ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/games/mame/hash")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMARO_TEST_DATA "/vboy.xml"), share + QStringLiteral("/games/mame/hash/vboy.xml")));
    const QByteArray before = qgetenv("XDG_DATA_DIRS");
    // The first folder does not exist, so the search has to go on to the second.
    qputenv("XDG_DATA_DIRS", (path(QStringLiteral("nothing")) + u':' + share).toUtf8());
    const CliResult result = runTamaro({QStringLiteral("verify"), write(QStringLiteral("a.vb"), alpha.bytes)});
    // Restored right after the run, so other tests see the old value.
    qputenv("XDG_DATA_DIRS", before);
    EXPECT_EQ(result.exitCode, 4);
    // The list used is named on the error stream, even though the run succeeds in reading it.
    EXPECT_EQ(result.errText(),
              QStringLiteral("tamaro: verify: using %1/games/mame/hash/vboy.xml\n").arg(share));
    // The 32 entries are those of the test data's list. The fixture's alpha is in none of them, so
    // the image is unknown and nothing is present.
    EXPECT_TRUE(result.outText().endsWith(QStringLiteral("summary: 0 of 32 entries present, 32 missing; files unknown: 1\n")));
}

// Checks info's DAT lines and their JSON form for an image that is two copies of a software list
// entry with two serials.
TEST_F(CliVerifyTest, InfoReportsTheMatchsFactsAndHowItMatched)
{
    // The sizes are in hex: 0x800 is 2048, alpha's size. The serial value holds two serials
    // separated by a comma.
    const QString list = write(QStringLiteral("list.xml"),
                               "<softwarelist name=\"vboy\"><software name=\"alpha\"><description>Alpha (Japan)</description>"
                               "<year>1995</year><publisher>Nintendo</publisher>"
                               "<info name=\"serial\" value=\"VUE-VALJ-JPN, VUE-VALJ-USA\"/>"
                               "<info name=\"alt_title\" value=\"アルファ\"/><part><dataarea name=\"rom\" size=\"0x800\">"
                               "<rom name=\"alpha.u1\" size=\"0x800\" sha1=\""
                                   + QCryptographicHash::hash(alpha.bytes, QCryptographicHash::Sha1).toHex()
                                   + "\"/></dataarea></part></software></softwarelist>");
    // Two copies, 4096 bytes, so the match is made by copies, not exactly.
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes.repeated(2));
    const CliResult text = runTamaro({QStringLiteral("info"), QStringLiteral("--dat"), list, rom});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    // The header's VALJ is found among the listed serials, so the serial line says it matches.
    EXPECT_TRUE(text.outText().endsWith(QStringLiteral("dat: alpha (alpha.u1)\n"
                                                       "dat match: 2 copies of the entry\n"
                                                       "dat serials: VUE-VALJ-JPN, VUE-VALJ-USA (the header's \"VALJ\" matches)\n"
                                                       "dat description: Alpha (Japan)\n"
                                                       "dat year: 1995\n"
                                                       "dat publisher: Nintendo\n"
                                                       "dat alternative title: アルファ\n")))
        << text.out.toStdString();

    const QJsonObject match =
        runTamaro({QStringLiteral("info"), QStringLiteral("--json"), QStringLiteral("--dat"), list, rom}).json()[0][u"dat_match"].toObject();
    EXPECT_EQ(match[u"game"].toString(), QStringLiteral("alpha"));
    EXPECT_EQ(match[u"rom"].toString(), QStringLiteral("alpha.u1"));
    EXPECT_EQ(match[u"description"].toString(), QStringLiteral("Alpha (Japan)"));
    // In JSON the two serials are split into an array of 2.
    EXPECT_EQ(match[u"serials"].toArray().size(), 2);
    EXPECT_EQ(match[u"year"].toString(), QStringLiteral("1995"));
    EXPECT_EQ(match[u"publisher"].toString(), QStringLiteral("Nintendo"));
    EXPECT_EQ(match[u"alt_title"].toString(), QStringLiteral("アルファ"));
    // "copies" with 2 is the JSON form of the text's "2 copies of the entry".
    EXPECT_EQ(match[u"how"].toString(), QStringLiteral("copies"));
    EXPECT_EQ(match[u"copies"].toInt(), 2);
    EXPECT_EQ(match[u"serial"].toString(), QStringLiteral("matches"));
    EXPECT_EQ(match[u"game_code"].toString(), QStringLiteral("VALJ"));
}

// One rename run covers every kind of input, and a dry run first must plan the same lines and
// change nothing.
TEST_F(CliVerifyTest, RenameGivesMatchingFilesTheirEntrysName)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma});
    write(QStringLiteral("a.vb"), alpha.bytes);
    // Already named as its entry, so it gets no line and stays as it is.
    write(QStringLiteral("Gamma.vb"), gamma.bytes); // named already
    write(QStringLiteral("u.vb"), delta.bytes);
    writeGzip(QStringLiteral("b.gz"), beta.bytes);
    // An archive with one matching image among others is renamed; one with two is not.
    write(QStringLiteral("one.zip"), makeArchive(TestArchive::Zip, {{"x.vb", gamma.bytes}, {"y.vb", delta.bytes},
                                                                    {"readme.txt", "Read me first"}}));
    // Both images match, so no single name fits the archive.
    write(QStringLiteral("two.zip"), makeArchive(TestArchive::Zip, {{"x.vb", alpha.bytes}, {"y.vb", beta.bytes}}));
    const QStringList before = names();

    const QStringList arguments = {QStringLiteral("rename"), QStringLiteral("--dat"), dat, path(QStringLiteral("a.vb")),
                                   path(QStringLiteral("Gamma.vb")), path(QStringLiteral("u.vb")), path(QStringLiteral("b.gz")),
                                   path(QStringLiteral("one.zip")), path(QStringLiteral("two.zip"))};
    // The dry run comes first, and the folder must be unchanged after it.
    const CliResult dry = runTamaro(QStringList(arguments) << QStringLiteral("--dry-run"));
    EXPECT_EQ(names(), before);
    const CliResult result = runTamaro(arguments);
    // Both runs print the same lines: first the files left alone, then the renames, each in
    // argument order.
    for (const CliResult *run : {&dry, &result}) {
        EXPECT_EQ(run->exitCode, 4) << run->err.toStdString(); // u.vb matches nothing
        // The one file skipped is readme.txt inside one.zip.
        EXPECT_EQ(run->errText(), QStringLiteral("tamaro: skipped 1 file that is not an image (text, pictures, "
                                                 "documents, DATs, checksum lists, patches)\n"));
        // one.zip is renamed after its one matching image, Gamma, keeping its .zip suffix. b.gz
        // becomes Beta.vb.gz.
        EXPECT_EQ(run->outText(), path(QStringLiteral("u.vb")) + QStringLiteral(": no entry matches; left alone\n")
                                      + path(QStringLiteral("one.zip")) + QStringLiteral("#y.vb: no entry matches; left alone\n")
                                      + path(QStringLiteral("two.zip")) + QStringLiteral(": holds 2 matching images; left alone\n")
                                      + path(QStringLiteral("a.vb")) + QStringLiteral(" -> ") + path(QStringLiteral("Alpha.vb")) + u'\n'
                                      + path(QStringLiteral("b.gz")) + QStringLiteral(" -> ") + path(QStringLiteral("Beta.vb.gz")) + u'\n'
                                      + path(QStringLiteral("one.zip")) + QStringLiteral(" -> ") + path(QStringLiteral("Gamma.zip")) + u'\n');
    }
    // Gamma.vb and Gamma.zip stand side by side, since their suffixes differ.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Alpha.vb"), QStringLiteral("Beta.vb.gz"), QStringLiteral("Gamma.vb"),
                                    QStringLiteral("Gamma.zip"), QStringLiteral("set.dat"), QStringLiteral("two.zip"),
                                    QStringLiteral("u.vb")}));
    // The rename kept the bytes.
    EXPECT_EQ(read(path(QStringLiteral("Alpha.vb"))), alpha.bytes);
}

// A set as it ships: a folder with the game zipped beside its readme and
// cover, and the DAT itself; only images are read, the rest counted.
TEST_F(CliVerifyTest, RenameOfAFolderPassesOverFilesThatAreNotImages)
{
    // A folder given to rename is walked.
    QDir().mkpath(path(QStringLiteral("set")));
    const QString dat = writeDat(QStringLiteral("set/set.dat"), {alpha});
    write(QStringLiteral("set/bundle.zip"), makeArchive(TestArchive::Zip, {{"readme.txt", "Read me first"},
                                                                           {"game.vb", alpha.bytes}}));
    write(QStringLiteral("set/readme.txt"), "Read me first");
    write(QStringLiteral("set/cover.jpg"), "\xFF\xD8\xFF");
    // Five files are skipped: set.dat, readme.txt, cover.jpg, set.sfv, and the readme inside
    // bundle.zip.
    write(QStringLiteral("set/set.sfv"), "game.vb 12345678\n");
    const CliResult result = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, path(QStringLiteral("set"))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // The zip holds one image, so it takes the entry's name, Alpha, with .zip.
    EXPECT_EQ(result.outText(), path(QStringLiteral("set/bundle.zip")) + QStringLiteral(" -> ")
                                    + path(QStringLiteral("set/Alpha.zip")) + u'\n');
    EXPECT_EQ(result.errText(), QStringLiteral("tamaro: skipped 5 files that are not images (text, pictures, "
                                               "documents, DATs, checksum lists, patches)\n"));
}

// Each refused rename gets one error line, and the folder must be unchanged afterwards.
TEST_F(CliVerifyTest, RenameNeverOverwritesNorMovesAFile)
{
    // The last two entries' names would give a path outside the folder and a hidden file.
    const QString dat =
        writeDat(QStringLiteral("set.dat"), {alpha, beta, {"../Up", delta.bytes, "VDLJ"}, {".hidden", gamma.bytes, "VGMJ"}});
    const QString a1 = write(QStringLiteral("a1.vb"), alpha.bytes);
    // a2 matches as two copies. Any two files aiming at one name are both refused, not just the
    // second.
    const QString a2 = write(QStringLiteral("a2.vb"), alpha.bytes.repeated(2)); // both would be Alpha.vb
    const QString b = write(QStringLiteral("b.vb"), beta.bytes);
    // Beta.vb is taken by a file that is not the image.
    write(QStringLiteral("Beta.vb"), "someone else's file");
    const QString d = write(QStringLiteral("d.vb"), delta.bytes);
    const QString g = write(QStringLiteral("g.vb"), gamma.bytes); // would be hidden from every folder walk
    const QString archive = writeGzip(QStringLiteral("x.gz"), beta.bytes);
    const QStringList before = names();

    const CliResult result = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, a1, a2, b, d, g,
                                        archive + QStringLiteral("#x")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    const QString err = result.errText();
    // Six lines, one per image given.
    EXPECT_EQ(err.count(u'\n'), 6) << err.toStdString();
    for (const QString &line : {QStringLiteral("tamaro: %1: not renamed to \"Alpha.vb\": more than one file would be named \"Alpha.vb\"").arg(a1),
                                QStringLiteral("tamaro: %1: not renamed to \"Alpha.vb\": more than one file would be named \"Alpha.vb\"").arg(a2),
                                QStringLiteral("tamaro: %1: not renamed to \"Beta.vb\": a file named \"Beta.vb\" exists").arg(b),
                                QStringLiteral("tamaro: %1: not renamed to \"../Up.vb\": the name holds a path separator").arg(d),
                                QStringLiteral("tamaro: %1: not renamed to \".hidden.vb\": the name starts with \".\", which "
                                               "hides the file from folder walks").arg(g),
                                QStringLiteral("tamaro: %1#x: the image is inside an archive").arg(archive)})
        EXPECT_TRUE(err.contains(line)) << line.toStdString() << "\n" << err.toStdString();
    EXPECT_EQ(names(), before);
    // The existing Beta.vb keeps its own bytes.
    EXPECT_EQ(read(path(QStringLiteral("Beta.vb"))), QByteArray("someone else's file"));
}

// "-" is standard input, which has no name to change: rename refuses it
// before reading anything, and a file named "-" in the current folder, given
// as "./-", is renamed as any other.
TEST_F(CliVerifyTest, RenameTakesNoStandardInput)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta});
    // A file literally named "-", holding beta.
    write(QStringLiteral("-"), beta.bytes);
    // The script moves into the test folder, so set.dat and "./-" resolve there. Standard input
    // comes from $3.
    const QString script = QStringLiteral("cd \"$1\" && exec \"$0\" rename --dat set.dat \"$2\" < \"$3\"");
    // input.vb holds alpha. It would match if "-" were read, yet nothing is renamed.
    const CliResult dash = runTamaro({QStringLiteral("-c"), script, QStringLiteral(TAMARO_CLI_PATH), dir.path(),
                                      QStringLiteral("-"), write(QStringLiteral("input.vb"), alpha.bytes)},
                                     QStringLiteral("/bin/sh"));
    EXPECT_EQ(dash.exitCode, 2);
    EXPECT_EQ(dash.errText(), QStringLiteral("tamaro: rename: \"-\" (standard input) has no name to change; a file named "
                                             "\"-\" is given as ./-\n"));
    EXPECT_TRUE(dash.out.isEmpty());
    // The folder holds the same three files, "-" included.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("-"), QStringLiteral("input.vb"), QStringLiteral("set.dat")}));

    // Standard input is /dev/null, so nothing could come from it.
    const CliResult file = runTamaro({QStringLiteral("-c"), script, QStringLiteral(TAMARO_CLI_PATH), dir.path(),
                                      QStringLiteral("./-"), QStringLiteral("/dev/null")},
                                     QStringLiteral("/bin/sh"));
    EXPECT_EQ(file.exitCode, 0) << file.err.toStdString();
    // The new name goes beside the old one and is printed in the same relative form, ./Beta.vb.
    EXPECT_EQ(file.outText(), QStringLiteral("./- -> ./Beta.vb\n"));
    // Renamed with its bytes intact.
    EXPECT_EQ(read(path(QStringLiteral("Beta.vb"))), beta.bytes);
}
