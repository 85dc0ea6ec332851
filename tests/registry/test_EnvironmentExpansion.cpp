/*
 * Checks expandEnvironmentStrings on a table of inputs. Each %NAME% whose variable is set, even to
 * empty, is replaced by its value, while unset names, lone or unclosed percent signs, "%%" and
 * names starting with "=" are kept as written.
 */
#include "EnvironmentExpansion.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {

TEST(EnvironmentExpansion, ReplacesDefinedReferencesAndKeepsEverythingElse)
{
    qputenv("TAMARO_X", "/opt/x");
    // Set but empty, so a reference expands to nothing instead of staying as written.
    qputenv("TAMARO_EMPTY", "");
    qunsetenv("TAMARO_UNSET");
    const struct
    {
        const char *text;
        const char *expanded;
    } cases[] = {
        {"%TAMARO_X%", "/opt/x"},
        {"a%TAMARO_X%b%TAMARO_X%", "a/opt/xb/opt/x"},
        {"%TAMARO_X%%TAMARO_X%", "/opt/x/opt/x"},
        {"[%TAMARO_EMPTY%]", "[]"},
        {"%TAMARO_UNSET%", "%TAMARO_UNSET%"},
        // After a name that is not defined, the scan goes on behind its second "%".
        {"%TAMARO_UNSET%TAMARO_X%", "%TAMARO_UNSET%TAMARO_X%"},
        {"%TAMARO_UNSET%%TAMARO_X%", "%TAMARO_UNSET%/opt/x"},
        {"%", "%"},
        {"%%", "%%"},
        {"100%", "100%"},
        {"%TAMARO_X", "%TAMARO_X"},
        {"%=TAMARO_X%", "%=TAMARO_X%"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(expandEnvironmentStrings(c.text), QByteArray(c.expanded)) << c.text;
}

} // namespace
