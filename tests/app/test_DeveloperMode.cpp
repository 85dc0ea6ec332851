/*
 * Checks that developer mode turns on only when the joined argument text starts with "-D" in
 * either case. Also checks that the program path is dropped when the arguments are joined.
 */
#include "DeveloperMode.h"

#include <gtest/gtest.h>

TEST(DeveloperMode, SwitchIsTheFirstTwoCharactersInUpperCase)
{
    const struct
    {
        const char *arguments;
        bool on;
    } rows[] = {
        {"-D", true},  {"-d", true},  {"-Dx", true}, {"-debug", true}, {"-D file.vb", true},
        {"", false},   {"/D", false}, {"D", false},  {"-", false},      {" -D", false},
        {"--D", false}, {"file.vb -D", false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(isDeveloperMode(QString::fromLatin1(row.arguments)), row.on) << row.arguments;
}

TEST(DeveloperMode, ArgumentsAreJoinedBySingleSpaces)
{
    // The first element is the program itself, so a lone program path joins to an empty text.
    EXPECT_EQ(commandLineArguments({QStringLiteral("/opt/tamaro-header")}), QString());
    EXPECT_EQ(commandLineArguments({QStringLiteral("tamaro-header"), QStringLiteral("-d"), QStringLiteral("a b.vb")}),
              QStringLiteral("-d a b.vb"));
    EXPECT_TRUE(isDeveloperMode(commandLineArguments({QStringLiteral("x"), QStringLiteral("-debug")})));
}
