/*
 * Checks how the command line is read. Going by the tables, developer mode is on only when the
 * first two characters of the joined argument text, upper-cased, are "-D". commandLineArguments
 * drops the program path and joins the rest with single spaces. commandLinePath picks the file to
 * open and makes a relative name absolute against the current folder.
 */
#include "DeveloperMode.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(DeveloperMode, SwitchIsTheFirstTwoCharactersInUpperCase)
{
    // arguments is the whole joined text, so " -D" tests a leading space and "file.vb -D" a switch
    // that comes later.
    const struct
    {
        const char *arguments;
        bool on;
    } rows[] = {
        {"-D", true},  {"-d", true},  {"-Dx", true}, {"-debug", true}, {"-D file.vb", true},
        {"", false},   {"/D", false}, {"D", false},  {"-", false},      {" -D", false},
        {"--D", false}, {"file.vb -D", false},
    };
    // Streaming the row's text names the failing row in the test output.
    for (const auto &row : rows)
        EXPECT_EQ(isDeveloperMode(QString::fromLatin1(row.arguments)), row.on) << row.arguments;
}

TEST(DeveloperMode, ArgumentsAreJoinedBySingleSpaces)
{
    // A program path alone joins to an empty string, not a lone space.
    EXPECT_EQ(commandLineArguments({QStringLiteral("/opt/tamaro-header")}), QString());
    // A space inside one argument is kept as is, so the joined text cannot tell "a b.vb" from two
    // arguments.
    EXPECT_EQ(commandLineArguments({QStringLiteral("tamaro-header"), QStringLiteral("-d"), QStringLiteral("a b.vb")}),
              QStringLiteral("-d a b.vb"));
    // Index 0 is dropped, so the switch lands at the start of the text, where isDeveloperMode
    // looks.
    EXPECT_TRUE(isDeveloperMode(commandLineArguments({QStringLiteral("x"), QStringLiteral("-debug")})));
}

TEST(DeveloperMode, PathIsTheFirstArgumentAfterTheSwitch)
{
    const QString here = QDir::currentPath() + QLatin1Char('/');
    // Relative names get the current folder prepended without cleaning ("../up/./x.vb" stays).
    // "-dgame.vb" counts as a switch, so no path is found. "--" ends the switches: the argument
    // after it is taken even when it starts with a dash.
    const struct
    {
        std::initializer_list<const char *> arguments;
        QString path;
    } rows[] = {
        {{}, QString()},
        {{"game.vb"}, here + QStringLiteral("game.vb")},
        {{"-d", "game.vb"}, here + QStringLiteral("game.vb")},
        {{"-Debug", "game.vb", "other.vb"}, here + QStringLiteral("game.vb")},
        {{"-d"}, QString()},
        {{"-dgame.vb"}, QString()},
        {{"game.vb", "-d"}, here + QStringLiteral("game.vb")},
        {{"/abs/a b&c.vb"}, QStringLiteral("/abs/a b&c.vb")},
        {{" spaced.vb "}, here + QStringLiteral(" spaced.vb ")},
        {{"../up/./x.vb"}, here + QStringLiteral("../up/./x.vb")},
        {{""}, QString()},
        {{"--"}, QString()},
        {{"--", "-d.vb"}, here + QStringLiteral("-d.vb")},
        {{"-d", "--", "--help"}, here + QStringLiteral("--help")},
        {{"--", "--"}, here + QStringLiteral("--")},
    };
    for (const auto &row : rows) {
        // The program name goes first, as it does in a real argument list; it is never taken as
        // the path.
        QStringList all{QStringLiteral("tamaro-header")};
        for (const char *argument : row.arguments)
            all << QString::fromLatin1(argument);
        // Joining with '|' makes empty and padded arguments visible in the failure message.
        EXPECT_EQ(commandLinePath(all), row.path) << all.join(QLatin1Char('|')).toStdString();
    }
}
