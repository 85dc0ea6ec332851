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
        EXPECT_EQ(IsDeveloperMode(QString::fromLatin1(row.arguments)), row.on) << row.arguments;
}

TEST(DeveloperMode, ArgumentsAreJoinedBySingleSpaces)
{
    EXPECT_EQ(CommandLineArguments({QStringLiteral("/opt/tamaro-header")}), QString());
    EXPECT_EQ(CommandLineArguments({QStringLiteral("tamaro-header"), QStringLiteral("-d"), QStringLiteral("a b.vb")}),
              QStringLiteral("-d a b.vb"));
    EXPECT_TRUE(IsDeveloperMode(CommandLineArguments({QStringLiteral("x"), QStringLiteral("-debug")})));
}
