#include "LazyLibrary.h"
#include "LibArchive.h"

#include <gtest/gtest.h>

namespace {

using CrcFunction = unsigned long(unsigned long, const unsigned char *, unsigned int);

struct BindCase
{
    const char *name;
    const char *soname;
    const char *function;
    // Empty when the function is bound; else a part of the one line.
    const char *problem;
};

void PrintTo(const BindCase &c, std::ostream *os) { *os << c.name; }

class LazyLibraryBinds : public testing::TestWithParam<BindCase>
{
};

} // namespace

// A library that is there binds its functions; one that is missing, or lacks
// a function, gives one line that says what cannot be done and why, and no
// function to call.
TEST_P(LazyLibraryBinds, OrSaysInOneLineWhyNot)
{
    const BindCase &c = GetParam();
    LazyLibrary library(c.soname, QStringLiteral("checksums cannot be computed"));
    CrcFunction *function = nullptr;
    library.bind(function, c.function);
    if (*c.problem == '\0') {
        EXPECT_TRUE(library.problem().isEmpty()) << library.problem().toStdString();
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function(0, reinterpret_cast<const unsigned char *>("62"), 2), 0x0012d20aUL);
        return;
    }
    EXPECT_EQ(function, nullptr);
    const QString problem = library.problem();
    EXPECT_TRUE(problem.startsWith(QStringLiteral("checksums cannot be computed: "))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << problem.toStdString();
    EXPECT_FALSE(problem.contains(u'\n'));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LazyLibraryBinds,
    testing::Values(BindCase{"present", "libz.so.1", "crc32", ""},
                    BindCase{"missingLibrary", "libtamaro-missing.so.0", "crc32",
                             "libtamaro-missing.so.0: cannot open shared object file"},
                    BindCase{"missingFunction", "libz.so.1", "tamaro_missing_function",
                             "undefined symbol: tamaro_missing_function"}),
    [](const testing::TestParamInfo<BindCase> &info) { return std::string(info.param.name); });

// The system's libarchive binds every function the reader calls.
TEST(LazyLibrary, TheSystemsLibarchiveBindsWhole)
{
    EXPECT_TRUE(LibArchive::instance().problem().isEmpty()) << LibArchive::instance().problem().toStdString();
}
