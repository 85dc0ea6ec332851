#include "ExecLine.h"

#include "EmulatorLauncher.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ExecCase
{
    const char *name;
    QString line;
    QStringList arguments; // empty: refused
};

void PrintTo(const ExecCase &c, std::ostream *os) { *os << c.name; }

class ExecLineTable : public testing::TestWithParam<ExecCase>
{
};

const QString file = QStringLiteral("/home/me/My Games/50% \"off\".vb");

} // namespace

TEST_P(ExecLineTable, SplitsAsADesktopEntrysExecLine)
{
    const ExecCase &c = GetParam();
    QString error;
    const std::optional<QStringList> arguments = ExecLine::expand(c.line, file, &error);
    if (c.arguments.isEmpty()) {
        EXPECT_FALSE(arguments.has_value()) << arguments->join(u'|').toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(u'\n'));
    } else {
        ASSERT_TRUE(arguments.has_value()) << error.toStdString();
        EXPECT_EQ(*arguments, c.arguments);
    }
}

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

TEST(EmulatorLauncher, ACommandThatCannotStartSaysWhy)
{
    QString error;
    EXPECT_FALSE(EmulatorLauncher::start(QStringLiteral("/nonexistent/emulator %f"), file, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The emulator \"/nonexistent/emulator\" could not be started: ")))
        << error.toStdString();
    EXPECT_FALSE(EmulatorLauncher::start(QStringLiteral("emu \"%f"), file, &error));
    EXPECT_EQ(error, QStringLiteral("The emulator command \"emu \"%f\" cannot be used: the command has a quote that is not closed."));
}
