// verify and rename, and the richer DAT match of info.
#include "CliTestSupport.h"

#include "ArchiveTestSupport.h"
#include "DatFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>

namespace {

struct Game
{
    QByteArray name;
    QByteArray bytes;
    QByteArray serial;
};

class CliVerifyTest : public CliTest
{
protected:
    // A clrmamepro DAT of the games, with SHA-1 and serials.
    QString writeDat(const QString &name, const QList<Game> &games)
    {
        QByteArray text = "clrmamepro ( name \"Test set\" )\n";
        for (const Game &game : games) {
            text += "game ( name \"" + game.name + "\" serial \"" + game.serial + "\" rom ( name \"" + game.name
                    + ".vb\" size " + QByteArray::number(game.bytes.size()) + " sha1 "
                    + QCryptographicHash::hash(game.bytes, QCryptographicHash::Sha1).toHex() + " ) )\n";
        }
        return write(name, text);
    }

    QString writeGzip(const QString &name, const QByteArray &bytes)
    {
        return write(name, makeArchive(TestArchive::Gzip, {{"image", bytes}}));
    }

    QStringList names()
    {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    const Game alpha{"Alpha", makeImage(2048, "ALPHA", "01", "VALJ", 0, '\x11'), "VALJ"};
    const Game beta{"Beta", makeImage(1024, "BETA", "01", "VBEE", 0, '\x22'), "VBEE"};
    const Game gamma{"Gamma", makeImage(4096, "GAMMA", "01", "VGMJ", 0, '\x33'), "VGMX"};
    const Game delta{"Delta", makeImage(2048, "DELTA", "01", "VDLJ", 0, '\x44'), "VDLJ"};
};

} // namespace

TEST_F(CliVerifyTest, VerifyPrintsALinePerImageAndTheSummary)
{
    const Game large{"Large", alpha.bytes.repeated(4), "VALJ"};
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma, delta, large});
    QByteArray damaged = delta.bytes;
    damaged[3] = 'x';
    const QStringList files = {
        write(QStringLiteral("a.vb"), alpha.bytes),
        write(QStringLiteral("b4.vb"), beta.bytes.repeated(4)),  // an overdump of four copies
        write(QStringLiteral("g.vb"), gamma.bytes),              // its serial in the DAT is another
        write(QStringLiteral("Delta.vb"), damaged),              // named as an entry, bytes changed
        write(QStringLiteral("u.vb"), makeImage(1024, "ODD", "01", "VODJ", 0, '\x55')),
    };
    const CliResult result = runTamaro(QStringList{QStringLiteral("verify"), QStringLiteral("--dat"), dat} + files);
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    EXPECT_EQ(result.outText(), files[0] + QStringLiteral(": ok [Alpha]\n")
                                    + files[1] + QStringLiteral(": ok (mirrored, 4 copies) [Beta]\n")
                                    + files[2] + QStringLiteral(": serial mismatch (the header's \"VGMJ\" is not VGMX) [Gamma]\n")
                                    + files[3] + QStringLiteral(": bad dump [Delta]\n")
                                    + files[4] + QStringLiteral(": unknown\n")
                                    // a.vb counts for Alpha only; Large, four copies of it, is missing
                                    + QStringLiteral("summary: 3 of 5 entries present, 2 missing; files unknown: 1, "
                                                     "bad dumps: 1, serial mismatches: 1\n"));
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

    // Every entry of two DATs present, one image trimmed from its entry: 0.
    const QString second = writeDat(QStringLiteral("second.dat"), {large});
    const QString first = writeDat(QStringLiteral("first.dat"), {alpha, beta});
    const CliResult complete = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), first, QStringLiteral("--dat"),
                                          second, files[0], files[1], write(QStringLiteral("l.vb"), large.bytes)});
    EXPECT_EQ(complete.exitCode, 0) << complete.outText().toStdString();
    EXPECT_TRUE(complete.outText().endsWith(QStringLiteral("summary: 3 of 3 entries present, 0 missing; files unknown: 0\n")))
        << complete.out.toStdString();
    const CliResult trimmed = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), second, files[0]});
    EXPECT_TRUE(trimmed.outText().startsWith(files[0] + QStringLiteral(": ok (trimmed, the entry is 4 copies) [Large]\n")));
    EXPECT_EQ(trimmed.exitCode, 0);

    // A file that cannot be read: 1, over 4; the others are still checked.
    const CliResult unread = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, path(QStringLiteral("none.vb")), files[0]});
    EXPECT_EQ(unread.exitCode, 1);
    EXPECT_TRUE(unread.outText().startsWith(files[0] + QStringLiteral(": ok [Alpha]\n")));
    EXPECT_EQ(unread.err.count('\n'), 1) << unread.err.toStdString();
}

TEST_F(CliVerifyTest, VerifyWritesJsonAndAFixdatOfTheMissingEntries)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma});
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);
    const QString fixdat = path(QStringLiteral("missing.dat"));
    const CliResult result = runTamaro({QStringLiteral("verify"), QStringLiteral("--json"), QStringLiteral("--dat"), dat,
                                        QStringLiteral("--fixdat"), fixdat, rom});
    EXPECT_EQ(result.exitCode, 4) << result.err.toStdString();
    const QJsonArray objects = result.json();
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(objects[0][u"path"].toString(), rom);
    EXPECT_EQ(objects[0][u"status"].toString(), QStringLiteral("ok"));
    EXPECT_EQ(objects[0][u"match"][u"game"].toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(objects[0][u"match"][u"serial"].toString(), QStringLiteral("matches"));
    EXPECT_EQ(objects[0][u"match"][u"dat"].toString(), dat);
    const QJsonObject summary = objects[1][u"summary"].toObject();
    EXPECT_EQ(summary[u"entries"].toInt(), 3);
    EXPECT_EQ(summary[u"present"].toInt(), 1);
    EXPECT_EQ(summary[u"missing"].toInt(), 2);

    // The fixdat is a Logiqx DAT of the two missing entries, digests and serials kept.
    QString error;
    const std::optional<DatFile> missing = DatFile::read(fixdat, &error);
    ASSERT_TRUE(missing) << error.toStdString();
    EXPECT_EQ(missing->format(), DatFile::Format::Logiqx);
    ASSERT_EQ(missing->entries().size(), 2);
    EXPECT_EQ(missing->entries()[0].rom, QStringLiteral("Beta.vb"));
    EXPECT_EQ(missing->entries()[0].size, beta.bytes.size());
    EXPECT_EQ(missing->entries()[1].serials, QStringList{QStringLiteral("VGMX")});
    EXPECT_EQ(missing->entries()[1].sha1, QCryptographicHash::hash(gamma.bytes, QCryptographicHash::Sha1).toHex());

    // A fixdat that cannot be written: one line, status 1.
    const CliResult unwritable = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                            path(QStringLiteral("no/such/folder.dat")), rom});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(unwritable.err.count('\n'), 1) << unwritable.err.toStdString();
}

// Control characters in a DAT's texts reach no terminal raw: info, verify and
// rename escape them as file names are escaped, and mark the line; the fixdat
// keeps a tab as the DAT had it and leaves out an entry XML cannot hold.
TEST_F(CliVerifyTest, DatTextIsEscapedInLinesAndKeptOrRefusedInTheFixdat)
{
    const QByteArray sha1 = QCryptographicHash::hash(alpha.bytes, QCryptographicHash::Sha1).toHex();
    const QString dat = write(QStringLiteral("odd.dat"),
                              "game ( name \"Red\x1b[31m\" description \"Red\x1b[31m Game\" rom ( name \"red\tx.vb\" size "
                                  + QByteArray::number(alpha.bytes.size()) + " sha1 " + sha1 + " ) )\n"
                                  "game ( name \"Tab\tGame\" rom ( name \"Tab Game.vb\" size 10 crc 01234567 ) )\n"
                                  "game ( name \"Esc\x1bGame\" rom ( name \"esc.vb\" size 10 crc 01234567 ) )\n");
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes);

    const CliResult info = runTamaro({QStringLiteral("info"), QStringLiteral("--dat"), dat, rom});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_FALSE(info.out.contains('\x1b') || info.out.contains('\t')) << info.out.toStdString();
    EXPECT_TRUE(info.outText().contains(QStringLiteral("\n\\dat: Red\\x1b[31m (red\\tx.vb)\n"))) << info.out.toStdString();
    EXPECT_TRUE(info.outText().contains(QStringLiteral("\n\\dat description: Red\\x1b[31m Game\n")));

    const QString fixdat = path(QStringLiteral("missing.dat"));
    const CliResult verify = runTamaro({QStringLiteral("verify"), QStringLiteral("--dat"), dat, QStringLiteral("--fixdat"),
                                        fixdat, rom});
    EXPECT_EQ(verify.exitCode, 1); // the fixdat lacks an entry
    EXPECT_TRUE(verify.outText().startsWith(QStringLiteral("\\") + rom + QStringLiteral(": ok [Red\\x1b[31m]\n")))
        << verify.out.toStdString();
    EXPECT_EQ(verify.errText(), QStringLiteral("tamaro: %1: Esc\\x1bGame (esc.vb) is left out: its texts hold a control "
                                               "character, which XML cannot hold\n").arg(fixdat));
    QString error;
    const std::optional<DatFile> missing = DatFile::read(fixdat, &error);
    ASSERT_TRUE(missing) << error.toStdString();
    ASSERT_EQ(missing->entries().size(), 1);
    EXPECT_EQ(missing->entries()[0].game, QStringLiteral("Tab\tGame"));

    const CliResult rename = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, rom});
    EXPECT_EQ(rename.exitCode, 1);
    EXPECT_EQ(rename.errText(), QStringLiteral("tamaro: %1: not renamed to \"red\\tx.vb\": the name holds a control "
                                               "character\n").arg(rom));
}

TEST_F(CliVerifyTest, VerifyWithoutDatUsesMamesInstalledList)
{
    // MAME's list where $XDG_DATA_DIRS leads, before the one Debian installs.
    const QString share = path(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share + QStringLiteral("/games/mame/hash")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAMARO_TEST_DATA "/vboy.xml"), share + QStringLiteral("/games/mame/hash/vboy.xml")));
    const QByteArray before = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", (path(QStringLiteral("nothing")) + u':' + share).toUtf8());
    const CliResult result = runTamaro({QStringLiteral("verify"), write(QStringLiteral("a.vb"), alpha.bytes)});
    qputenv("XDG_DATA_DIRS", before);
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_EQ(result.errText(),
              QStringLiteral("tamaro: verify: using %1/games/mame/hash/vboy.xml\n").arg(share));
    EXPECT_TRUE(result.outText().endsWith(QStringLiteral("summary: 0 of 32 entries present, 32 missing; files unknown: 1\n")));
}

TEST_F(CliVerifyTest, InfoReportsTheMatchsFactsAndHowItMatched)
{
    const QString list = write(QStringLiteral("list.xml"),
                               "<softwarelist name=\"vboy\"><software name=\"alpha\"><description>Alpha (Japan)</description>"
                               "<year>1995</year><publisher>Nintendo</publisher>"
                               "<info name=\"serial\" value=\"VUE-VALJ-JPN, VUE-VALJ-USA\"/>"
                               "<info name=\"alt_title\" value=\"アルファ\"/><part><dataarea name=\"rom\" size=\"0x800\">"
                               "<rom name=\"alpha.u1\" size=\"0x800\" sha1=\""
                                   + QCryptographicHash::hash(alpha.bytes, QCryptographicHash::Sha1).toHex()
                                   + "\"/></dataarea></part></software></softwarelist>");
    const QString rom = write(QStringLiteral("a.vb"), alpha.bytes.repeated(2));
    const CliResult text = runTamaro({QStringLiteral("info"), QStringLiteral("--dat"), list, rom});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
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
    EXPECT_EQ(match[u"serials"].toArray().size(), 2);
    EXPECT_EQ(match[u"year"].toString(), QStringLiteral("1995"));
    EXPECT_EQ(match[u"publisher"].toString(), QStringLiteral("Nintendo"));
    EXPECT_EQ(match[u"alt_title"].toString(), QStringLiteral("アルファ"));
    EXPECT_EQ(match[u"how"].toString(), QStringLiteral("copies"));
    EXPECT_EQ(match[u"copies"].toInt(), 2);
    EXPECT_EQ(match[u"serial"].toString(), QStringLiteral("matches"));
    EXPECT_EQ(match[u"game_code"].toString(), QStringLiteral("VALJ"));
}

TEST_F(CliVerifyTest, RenameGivesMatchingFilesTheirEntrysName)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, gamma});
    write(QStringLiteral("a.vb"), alpha.bytes);
    write(QStringLiteral("Gamma.vb"), gamma.bytes); // named already
    write(QStringLiteral("u.vb"), delta.bytes);
    writeGzip(QStringLiteral("b.gz"), beta.bytes);
    // An archive with one matching image among others is renamed; one with two is not.
    write(QStringLiteral("one.zip"), makeArchive(TestArchive::Zip, {{"x.vb", gamma.bytes}, {"y.vb", delta.bytes},
                                                                    {"readme.txt", "Read me first"}}));
    write(QStringLiteral("two.zip"), makeArchive(TestArchive::Zip, {{"x.vb", alpha.bytes}, {"y.vb", beta.bytes}}));
    const QStringList before = names();

    const QStringList arguments = {QStringLiteral("rename"), QStringLiteral("--dat"), dat, path(QStringLiteral("a.vb")),
                                   path(QStringLiteral("Gamma.vb")), path(QStringLiteral("u.vb")), path(QStringLiteral("b.gz")),
                                   path(QStringLiteral("one.zip")), path(QStringLiteral("two.zip"))};
    const CliResult dry = runTamaro(QStringList(arguments) << QStringLiteral("--dry-run"));
    EXPECT_EQ(names(), before);
    const CliResult result = runTamaro(arguments);
    for (const CliResult *run : {&dry, &result}) {
        EXPECT_EQ(run->exitCode, 4) << run->err.toStdString(); // u.vb matches nothing
        EXPECT_EQ(run->errText(), QStringLiteral("tamaro: skipped 1 file that is not an image (text, pictures, "
                                                 "documents, DATs, checksum lists, patches)\n"));
        EXPECT_EQ(run->outText(), path(QStringLiteral("u.vb")) + QStringLiteral(": no entry matches; left alone\n")
                                      + path(QStringLiteral("one.zip")) + QStringLiteral("#y.vb: no entry matches; left alone\n")
                                      + path(QStringLiteral("two.zip")) + QStringLiteral(": holds 2 matching images; left alone\n")
                                      + path(QStringLiteral("a.vb")) + QStringLiteral(" -> ") + path(QStringLiteral("Alpha.vb")) + u'\n'
                                      + path(QStringLiteral("b.gz")) + QStringLiteral(" -> ") + path(QStringLiteral("Beta.vb.gz")) + u'\n'
                                      + path(QStringLiteral("one.zip")) + QStringLiteral(" -> ") + path(QStringLiteral("Gamma.zip")) + u'\n');
    }
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Alpha.vb"), QStringLiteral("Beta.vb.gz"), QStringLiteral("Gamma.vb"),
                                    QStringLiteral("Gamma.zip"), QStringLiteral("set.dat"), QStringLiteral("two.zip"),
                                    QStringLiteral("u.vb")}));
    EXPECT_EQ(read(path(QStringLiteral("Alpha.vb"))), alpha.bytes);
}

// A set as it ships: a folder with the game zipped beside its readme and
// cover, and the DAT itself; only images are read, the rest counted.
TEST_F(CliVerifyTest, RenameOfAFolderPassesOverFilesThatAreNotImages)
{
    QDir().mkpath(path(QStringLiteral("set")));
    const QString dat = writeDat(QStringLiteral("set/set.dat"), {alpha});
    write(QStringLiteral("set/bundle.zip"), makeArchive(TestArchive::Zip, {{"readme.txt", "Read me first"},
                                                                           {"game.vb", alpha.bytes}}));
    write(QStringLiteral("set/readme.txt"), "Read me first");
    write(QStringLiteral("set/cover.jpg"), "\xFF\xD8\xFF");
    write(QStringLiteral("set/set.sfv"), "game.vb 12345678\n");
    const CliResult result = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, path(QStringLiteral("set"))});
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_EQ(result.outText(), path(QStringLiteral("set/bundle.zip")) + QStringLiteral(" -> ")
                                    + path(QStringLiteral("set/Alpha.zip")) + u'\n');
    EXPECT_EQ(result.errText(), QStringLiteral("tamaro: skipped 5 files that are not images (text, pictures, "
                                               "documents, DATs, checksum lists, patches)\n"));
}

TEST_F(CliVerifyTest, RenameNeverOverwritesNorMovesAFile)
{
    const QString dat = writeDat(QStringLiteral("set.dat"), {alpha, beta, {"../Up", delta.bytes, "VDLJ"}});
    const QString a1 = write(QStringLiteral("a1.vb"), alpha.bytes);
    const QString a2 = write(QStringLiteral("a2.vb"), alpha.bytes.repeated(2)); // both would be Alpha.vb
    const QString b = write(QStringLiteral("b.vb"), beta.bytes);
    write(QStringLiteral("Beta.vb"), "someone else's file");
    const QString d = write(QStringLiteral("d.vb"), delta.bytes);
    const QString archive = writeGzip(QStringLiteral("x.gz"), beta.bytes);
    const QStringList before = names();

    const CliResult result = runTamaro({QStringLiteral("rename"), QStringLiteral("--dat"), dat, a1, a2, b, d,
                                        archive + QStringLiteral("#x")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    const QString err = result.errText();
    EXPECT_EQ(err.count(u'\n'), 5) << err.toStdString();
    for (const QString &line : {QStringLiteral("tamaro: %1: not renamed to \"Alpha.vb\": more than one file would be named \"Alpha.vb\"").arg(a1),
                                QStringLiteral("tamaro: %1: not renamed to \"Alpha.vb\": more than one file would be named \"Alpha.vb\"").arg(a2),
                                QStringLiteral("tamaro: %1: not renamed to \"Beta.vb\": a file named \"Beta.vb\" exists").arg(b),
                                QStringLiteral("tamaro: %1: not renamed to \"../Up.vb\": the name holds a path separator").arg(d),
                                QStringLiteral("tamaro: %1#x: the image is inside an archive").arg(archive)})
        EXPECT_TRUE(err.contains(line)) << line.toStdString() << "\n" << err.toStdString();
    EXPECT_EQ(names(), before);
    EXPECT_EQ(read(path(QStringLiteral("Beta.vb"))), QByteArray("someone else's file"));
}
