/*
 * Checks how an emulator command, written like a desktop entry's Exec line, is split into a
 * program and its arguments, with one ROM path put in for its file codes. It also checks how the
 * launcher gets that command from settings. A parameterised table runs ExecLine::expand on each
 * line against the same path, and a refused line must give an error of one line. The launcher
 * tests read the command from a QSettings store and from an INI file written by hand through
 * SettingsFileText. They then check that a later rewrite by Qt's own writer still reads back as
 * the same command.
 */
#include "ExecLine.h"

#include "EmulatorLauncher.h"
#include "SettingsFileText.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One row of the table: the name shown as the test's suffix, the command line, and the arguments
// expected.
struct ExecCase
{
    const char *name;
    QString line;
    QStringList arguments; // empty: refused
};

// gtest looks this overload up to print a parameter in its output, so a failing row is named by
// c.name instead of a dump of its raw bytes.
void PrintTo(const ExecCase &c, std::ostream *os) { *os << c.name; }

class ExecLineTable : public testing::TestWithParam<ExecCase>
{
};

// The path holds spaces, a percent sign and double quotes, so it must come through each expansion
// whole, as one argument, with none of these read as syntax.
const QString file = QStringLiteral("/home/me/My Games/50% \"off\".vb");

} // namespace

TEST_P(ExecLineTable, SplitsAsADesktopEntrysExecLine)
{
    const ExecCase &c = GetParam();
    QString error;
    const std::optional<QStringList> arguments = ExecLine::expand(c.line, file, &error);
    // An empty expected list means a refusal: there must be no value and a non-empty error without
    // a newline.
    if (c.arguments.isEmpty()) {
        // The streamed text is only evaluated when the check fails, which is exactly when
        // arguments holds a value, so the dereference is reached only then.
        EXPECT_FALSE(arguments.has_value()) << arguments->join(u'|').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u'\n'));
    } else {
        ASSERT_TRUE(arguments.has_value()) << error.toStdString();
        EXPECT_EQ(*arguments, c.arguments);
    }
}

// Examples from the rows: a line without a file code gets the file added as a last argument. %F,
// %u and %U all become the file, %% is a lone percent sign, and %i, %c and %k leave no argument at
// all. A quoted "" stays as an empty argument, but an empty quoted program is refused. The last
// lambda names each instance by its row, for example
// Table/ExecLineTable.SplitsAsADesktopEntrysExecLine/unclosedQuote.
INSTANTIATE_TEST_SUITE_P(
    Table, ExecLineTable,
    testing::Values(
        ExecCase{"plain", QStringLiteral("mednafen %f"), {QStringLiteral("mednafen"), file}},
        ExecCase{"fileAddedWhenNotNamed", QStringLiteral("mednafen"), {QStringLiteral("mednafen"), file}},
        ExecCase{"blanksBetween", QStringLiteral("  emu \t -a   %f  "), {QStringLiteral("emu"), QStringLiteral("-a"), file}},
        ExecCase{"quotedProgram", QStringLiteral("\"/opt/my emu/run\" %f"), {QStringLiteral("/opt/my emu/run"), file}},
        ExecCase{"escapesInQuotes", QStringLiteral("emu \"a\\\"b\\\\c\\$d\\`e\\x\" %f"),
                 {QStringLiteral("emu"), QStringLiteral("a\"b\\c$d`e\\x"), file}},
        ExecCase{"quoteWithinAnArgument", QStringLiteral("emu --rom=\"%f\""), {QStringLiteral("emu"), QStringLiteral("--rom=") + file}},
        ExecCase{"codeWithinAnArgument", QStringLiteral("emu -load:%f"), {QStringLiteral("emu"), QStringLiteral("-load:") + file}},
        ExecCase{"otherFileCodes", QStringLiteral("emu %F %u %U"), {QStringLiteral("emu"), file, file, file}},
        ExecCase{"percentSign", QStringLiteral("emu -speed 100%% %f"),
                 {QStringLiteral("emu"), QStringLiteral("-speed"), QStringLiteral("100%"), file}},
        ExecCase{"droppedCodesLeaveNoArgument", QStringLiteral("emu %i %c %k %f"), {QStringLiteral("emu"), file}},
        ExecCase{"emptyQuotedArgumentStays", QStringLiteral("emu \"\" %f"), {QStringLiteral("emu"), QString(), file}},
        ExecCase{"windowsPath", QStringLiteral("C:\\Emu\\mednafen.exe %f"), {QStringLiteral("C:\\Emu\\mednafen.exe"), file}},
        ExecCase{"empty", QString(), {}},
        ExecCase{"blank", QStringLiteral("   "), {}},
        ExecCase{"emptyProgram", QStringLiteral("\"\" %f"), {}},
        ExecCase{"onlyDroppedCodes", QStringLiteral("%i"), {}},
        ExecCase{"unclosedQuote", QStringLiteral("emu \"%f"), {}},
        ExecCase{"backslashAtTheEndOfAQuote", QStringLiteral("emu \"a\\"), {}},
        ExecCase{"unknownCode", QStringLiteral("emu %x"), {}},
        ExecCase{"lonePercentAtTheEnd", QStringLiteral("emu %"), {}}),
    [](const testing::TestParamInfo<ExecCase> &info) { return std::string(info.param.name); });

// The store is a fresh INI file in a temporary directory, so the key starts unset. An unset key
// and one holding only blanks both give "mednafen %f", and any other value comes back as stored.
TEST(EmulatorLauncher, CommandComesFromTheSettingsWithMednafenByDefault)
{
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(EmulatorLauncher::command(store), QStringLiteral("mednafen %f"));
    store.setValue(QStringLiteral("Settings/Emulator Command"), QStringLiteral("  "));
    EXPECT_EQ(EmulatorLauncher::command(store), QStringLiteral("mednafen %f"));
    store.setValue(QStringLiteral("Settings/Emulator Command"), QStringLiteral("vb-emu --full %f"));
    EXPECT_EQ(EmulatorLauncher::command(store), QStringLiteral("vb-emu --full %f"));
}

// Two ways of failing. A missing program fails at start, and the message names the program before
// the system's reason. A line that cannot be split fails before anything is started, and its
// message quotes the whole command and the splitting error.
TEST(EmulatorLauncher, ACommandThatCannotStartSaysWhy)
{
    QString error;
    EXPECT_FALSE(EmulatorLauncher::start(QStringLiteral("/nonexistent/emulator %f"), file, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The emulator \"/nonexistent/emulator\" could not be started: ")))
        << error.toStdString();
    EXPECT_FALSE(EmulatorLauncher::start(QStringLiteral("emu \"%f"), file, &error));
    EXPECT_EQ(error, QStringLiteral("The emulator command \"emu \"%f\" cannot be used: the command has a quote that is not closed."));
}

namespace {

// A settings file written by hand, as a user edits it.
QString writeSettings(const QTemporaryDir &dir, const QByteArray &text)
{
    // An empty path is returned if the file cannot be opened or is not written in full, so callers
    // never read half a file.
    const QString path = dir.filePath(QStringLiteral("Tamaro Utils.conf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return {};
    return path;
}

} // namespace

// Only lines under the named group count, so the key before any group and the one in [Other] are
// not read for [Settings]. "%20" in a key reads as a space. A CRLF ending and blanks around "=" or
// at the end are dropped, and quotes inside the value are kept. A missing key or a missing file
// gives nullopt.
TEST(SettingsFileText, ReadsALineAsTheFileHoldsIt)
{
    QTemporaryDir dir;
    const QString path = writeSettings(dir, "; a comment\n"
                                            "Emulator Command=outside any section\n"
                                            "[Other]\n"
                                            "Emulator Command=another section's\n"
                                            "[Settings]\r\n"
                                            "Emulator%20Command = \"/opt/my emu/mednafen\" -force_module vb %f \r\n"
                                            "Recent ROM #1=/roms/a.vb\n");
    EXPECT_EQ(SettingsFileText::read(path, QStringLiteral("Settings"), QStringLiteral("Emulator Command")),
              QStringLiteral("\"/opt/my emu/mednafen\" -force_module vb %f"));
    EXPECT_EQ(SettingsFileText::read(path, QStringLiteral("Other"), QStringLiteral("Emulator Command")),
              QStringLiteral("another section's"));
    EXPECT_EQ(SettingsFileText::read(path, QStringLiteral("Settings"), QStringLiteral("Missing")), std::nullopt);
    EXPECT_EQ(SettingsFileText::read(dir.filePath(QStringLiteral("none.conf")), QStringLiteral("Settings"),
                                     QStringLiteral("Emulator Command")),
              std::nullopt);
    // The last line of a key is the one that counts, as for Qt's reader.
    const QString twice = writeSettings(dir, "[Settings]\nEmulator Command=first\nEmulator Command=second\n");
    EXPECT_EQ(SettingsFileText::read(twice, QStringLiteral("Settings"), QStringLiteral("Emulator Command")),
              QStringLiteral("second"));
    // Qt's writer's form of a value: quotes escaped.
    EXPECT_EQ(SettingsFileText::writtenForm(QStringLiteral("\"a b\" %f")), QStringLiteral("\\\"a b\\\" %f"));
    // A value without double quotes is written as it is, and each quote gets a backslash in front
    // of it.
    EXPECT_EQ(SettingsFileText::writtenForm(QStringLiteral("mednafen %f")), QStringLiteral("mednafen %f"));
}

// The command as the user wrote it in the settings file reaches the Exec-line
// splitting whole; the program's own writes of its settings keep it.
TEST(EmulatorLauncher, ACommandWrittenByHandIsTakenAsWritten)
{
    struct Case
    {
        QByteArray line;  // after "Emulator Command=" in the file
        QString command;  // the command taken
    };
    // The value keeps its quotes, commas, ";" and "%%" as written. The backslash-escaped form Qt
    // writes for the first row reads back unescaped, and an empty value falls back to the default
    // command.
    const Case cases[] = {
        {"\"/opt/my emu/mednafen\" -force_module vb %f", QStringLiteral("\"/opt/my emu/mednafen\" -force_module vb %f")},
        {"emu \"--rom=%f\" 100%%", QStringLiteral("emu \"--rom=%f\" 100%%")},
        {"emu --sizes=1,2 %f", QStringLiteral("emu --sizes=1,2 %f")},
        {"emu %f ; not a comment", QStringLiteral("emu %f ; not a comment")},
        {"mednafen -vb.3dmode anaglyph %f", QStringLiteral("mednafen -vb.3dmode anaglyph %f")},
        // The form Qt writes the first one in reads as that one.
        {"\\\"/opt/my emu/mednafen\\\" -force_module vb %f",
         QStringLiteral("\"/opt/my emu/mednafen\" -force_module vb %f")},
        {"", QStringLiteral("mednafen %f")},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString path = writeSettings(dir, "[Settings]\nBase Directory=/roms\nEmulator Command=" + c.line + "\n");
        {
            // This store lives only in the inner block. Its destructor writes setValue's change to
            // disk before the second store opens the file, so that store reads Qt's rewrite of
            // every line.
            QSettings store(path, QSettings::IniFormat);
            EXPECT_EQ(EmulatorLauncher::command(store), c.command) << c.line.constData();
            // The program writes its settings: every line goes through Qt's writer.
            store.setValue(QStringLiteral("Settings/Recent ROM #1"), QStringLiteral("/roms/a.vb"));
        }
        // After the rewrite the command must read the same as before, so the raw reading and Qt's
        // written form stay in step.
        QSettings again(path, QSettings::IniFormat);
        EXPECT_EQ(EmulatorLauncher::command(again), c.command) << c.line.constData();
    }
    // What Qt's reader made of it split otherwise: "--rom=PATH100%".
    QString error;
    // The quotes keep "--rom=%f" as one argument, and "100%%" stays a separate "100%".
    EXPECT_EQ(ExecLine::expand(QStringLiteral("emu \"--rom=%f\" 100%%"), QStringLiteral("/roms/a.vb"), &error),
              (QStringList{QStringLiteral("emu"), QStringLiteral("--rom=/roms/a.vb"), QStringLiteral("100%")}));
    // Where it is set, for the message that says why it could not run.
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("Tamaro Utils.conf")), QSettings::IniFormat);
    // The text names the key, its group and the store's file, for a message that says where the
    // command is set.
    EXPECT_EQ(EmulatorLauncher::placeText(store),
              QStringLiteral("\"Emulator Command\" in the [Settings] group of ") + store.fileName());
}
