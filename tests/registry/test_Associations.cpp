/*
 * Checks the file-type associations that cRegistry writes by reading them back through cRegistry's
 * own enumeration. The Associations fixture walks a key tree depth-first and turns each key and
 * its string values into "path = value" lines. It also compares the layout under HKEY_CLASSES_ROOT
 * with the one under HKEY_LOCAL_MACHINE\SOFTWARE\Classes. The tests check which keys and values
 * CreateEXEAssociation and CreateAdditionalEXEAssociations write, and where the object's class,
 * section and value keys point afterwards. They also check that refused calls leave the store file
 * unchanged byte for byte.
 */
#include "RegistryTestSupport.h"

#include <QStringList>

namespace {

// Each lister call builds its own cRegistry on the shared store, so listing never moves the class,
// section or value key of the object a test is checking.
class Associations : public RegistryTest
{
protected:
    // Every key below root\section with its values, as "path = value" lines
    // (a key without values as "path"), keys and values in their order.
    QStringList listing(uint32_t root, const QString &section)
    {
        QStringList lines;
        // The display path starts empty, so the section's own values print with no prefix and the
        // top key adds no bare line of its own.
        list(root, section, QString(), lines);
        return lines;
    }

    // The listing under HKEY_CLASSES_ROOT, after checking that HKEY_LOCAL_MACHINE\SOFTWARE\Classes matches it.
    QStringList classes()
    {
        // Both listings are built before the comparison, so a mismatch gives one failure and the
        // test goes on checking the HKEY_CLASSES_ROOT version.
        QStringList local = listing(HKEY_LOCAL_MACHINE, qs("SOFTWARE\\Classes"));
        QStringList root = listing(HKEY_CLASSES_ROOT, QString());
        EXPECT_EQ(local, root) << "both class roots hold the same layout";
        return root;
    }

private:
    // Values are listed before subkeys are recursed into, so each key's lines come before its
    // children's; section is the full path used to open keys, shown the path relative to the start
    // of the listing.
    void list(uint32_t root, const QString &section, const QString &shown, QStringList &lines)
    {
        cRegistry reg(m_store);
        reg.setClassKey(root);
        reg.setSectionKey(section);
        QStringList names;
        int32_t count = 0;
        // Only the returned names drive the loop; count is not used here.
        reg.EnumerateValues(names, count);
        // Only keys with no values get a bare line; a shell key holding nothing but verb subkeys
        // shows as just its path.
        if (names.isEmpty() && !shown.isEmpty())
            lines.append(shown);
        for (const QString &name : names) {
            reg.setValueKey(name);
            const RegistryData value = reg.Value();
            // Every association value is expected to be plain REG_SZ; the shown path in the
            // message tells which key broke this.
            EXPECT_EQ(reg.ValueType(), REG_SZ) << shown.toStdString();
            // The default, empty-named value prints as "path = text", and a named one as
            // "path:name = text".
            lines.append(shown + (name.isEmpty() ? QString() : QLatin1Char(':') + name) + QStringLiteral(" = ")
                         + value.toText());
        }
        // The same list is reused for subkey names, and the loop below treats it as holding only
        // those.
        reg.EnumerateSections(names, count);
        for (const QString &name : names) {
            // At the root the section is empty, so no leading backslash goes before the first
            // subkey name.
            const QString prefix = section.isEmpty() ? QString() : section + QLatin1Char('\\');
            list(root, prefix + name, shown.isEmpty() ? name : shown + QLatin1Char('\\') + name, lines);
        }
    }
};

// The spaces around the program path are trimmed and the path is quoted before " \"%1\"" is
// appended. With the three extra verbs off, only open is written, and with icon index -1 no
// DefaultIcon key appears.
TEST_F(Associations, MinimalRegistrationQuotesATrimmedPath)
{
    cRegistry reg(m_store);
    reg.CreateEXEAssociation(qs("   /opt/tamaro/tamaro-header  "), qs("Tamaro.VbRom"), qs("Virtual Boy ROM Image"),
                             qs("vb"), QString(), false, QString(), false, QString(), false, QString(), -1);

    // Through classes(), the same five lines are also required under
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
    EXPECT_EQ(classes(), (QStringList{
                             qs(".vb = Tamaro.VbRom"),
                             qs("Tamaro.VbRom = Virtual Boy ROM Image"),
                             qs("Tamaro.VbRom\\shell"),
                             qs("Tamaro.VbRom\\shell\\open = &Open"),
                             qs("Tamaro.VbRom\\shell\\open\\command = \"/opt/tamaro/tamaro-header\" \"%1\""),
                         }));
    // The object is left on the last key written: the open command below HKEY_LOCAL_MACHINE, its
    // default value, type REG_SZ.
    EXPECT_EQ(reg.ClassKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.SectionKey(), qs("Tamaro.VbRom\\shell\\open\\command"));
    EXPECT_EQ(reg.ValueKey(), QString());
    EXPECT_EQ(reg.ValueType(), REG_SZ);
    // This reads below the class, so it sees the type the store really holds, not what ValueType
    // reports.
    EXPECT_EQ(stored(HKEY_CLASSES_ROOT, "Tamaro.VbRom\\shell\\open\\command", "")->type, uint32_t(REG_SZ))
        << "one percent sign is no environment reference";
}

// A path that is already quoted is kept as it is, not quoted twice. Each enabled verb adds its own
// switch (/p, /a, /n), and icon index 0 is appended after a comma.
TEST_F(Associations, FullRegistrationWritesEveryVerbInOrderAndTheIcon)
{
    cRegistry reg(m_store);
    reg.CreateEXEAssociation(qs("\"C:\\Program Files\\Tamaro\\Tamaro Header.exe\""), qs("Tamaro.VbRom"),
                             qs("Virtual Boy ROM Image"), qs("vb"), QString(), true, QString(), true, QString(), true,
                             QString(), 0);

    const QString command = qs("\"C:\\Program Files\\Tamaro\\Tamaro Header.exe\"");
    // Verbs come in the order open, print, add, new, and DefaultIcon follows the shell key, since
    // the lister reports values and subkeys in the store's order.
    EXPECT_EQ(classes(), (QStringList{
                             qs(".vb = Tamaro.VbRom"),
                             qs("Tamaro.VbRom = Virtual Boy ROM Image"),
                             qs("Tamaro.VbRom\\shell"),
                             qs("Tamaro.VbRom\\shell\\open = &Open"),
                             qs("Tamaro.VbRom\\shell\\open\\command = ") + command + qs(" \"%1\""),
                             qs("Tamaro.VbRom\\shell\\print = &Print"),
                             qs("Tamaro.VbRom\\shell\\print\\command = ") + command + qs(" /p \"%1\""),
                             qs("Tamaro.VbRom\\shell\\add = &Install vb"),
                             qs("Tamaro.VbRom\\shell\\add\\command = ") + command + qs(" /a \"%1\""),
                             qs("Tamaro.VbRom\\shell\\new = &New"),
                             qs("Tamaro.VbRom\\shell\\new\\command = ") + command + qs(" /n \"%1\""),
                             qs("Tamaro.VbRom\\DefaultIcon = ") + command + qs(",0"),
                         }));
}

// Menu texts replace the default captions. The text after the third flag goes to the add verb and
// the one before it to new, so argument order and key order differ.
TEST_F(Associations, MenuTextsReplaceTheUsualCaptions)
{
    cRegistry reg(m_store);
    reg.CreateEXEAssociation(qs("/usr/bin/vbtool"), qs("VbTool.Rom"), qs("ROM"), qs("vb"), qs("&Edit header"), true,
                             qs("P&rint"), true, qs("Ne&w ROM"), true, qs("&Flash to cart"), 3);

    // Containment is checked so that only the captions and the icon line matter; a bare path is
    // quoted in the icon value just as in the command.
    const QStringList lines = classes();
    for (const char *expected : {"VbTool.Rom\\shell\\open = &Edit header", "VbTool.Rom\\shell\\print = P&rint",
                                 "VbTool.Rom\\shell\\add = &Flash to cart", "VbTool.Rom\\shell\\new = Ne&w ROM",
                                 "VbTool.Rom\\DefaultIcon = \"/usr/bin/vbtool\",3"})
        EXPECT_TRUE(lines.contains(qs(expected))) << expected;
}

// Extra verbs are added under the class's shell key after open, as Name/Text/Command triples, and
// their command strings are written as given, quotes included.
TEST_F(Associations, AdditionalVerbsFollowTheExistingOnes)
{
    cRegistry reg(m_store);
    reg.CreateEXEAssociation(qs("/usr/bin/vbtool"), qs("VbTool.Rom"), qs("ROM"), qs("vb"), QString(), false,
                             QString(), false, QString(), false, QString(), -1);
    // The association left the object on HKEY_LOCAL_MACHINE, and the class name is looked for
    // directly below whatever root is current.
    reg.setClassKey(HKEY_CLASSES_ROOT);
    reg.CreateAdditionalEXEAssociations(qs("VbTool.Rom"),
                                        {qs("checksum"), qs("&Checksum"), qs("\"/usr/bin/vbtool\" /c \"%1\""),
                                         qs("flip"), qs("&Flip tiles"), qs("\"/usr/bin/vbtool\" /f \"%1\"")});

    // mid(3) skips the extension, class and bare shell lines, which the first test already covers.
    EXPECT_EQ(classes().mid(3), (QStringList{
                                    qs("VbTool.Rom\\shell\\open = &Open"),
                                    qs("VbTool.Rom\\shell\\open\\command = \"/usr/bin/vbtool\" \"%1\""),
                                    qs("VbTool.Rom\\shell\\checksum = &Checksum"),
                                    qs("VbTool.Rom\\shell\\checksum\\command = \"/usr/bin/vbtool\" /c \"%1\""),
                                    qs("VbTool.Rom\\shell\\flip = &Flip tiles"),
                                    qs("VbTool.Rom\\shell\\flip\\command = \"/usr/bin/vbtool\" /f \"%1\""),
                                }));
}

// Every refusal here happens before anything is written, which the byte comparison of the store
// file at the end proves.
TEST_F(Associations, BadItemListOrMissingClassWritesNothing)
{
    cRegistry reg(m_store);
    reg.CreateEXEAssociation(qs("/usr/bin/vbtool"), qs("VbTool.Rom"), qs("ROM"), qs("vb"), QString(), false,
                             QString(), false, QString(), false, QString(), -1);
    reg.setClassKey(HKEY_CLASSES_ROOT);
    // The snapshot is taken after the association, so only the failing calls below are under test.
    const QByteArray before = fileBytes();

    // Items come in triples, so a list of five is refused.
    const auto fiveItems = raisedBy([&] {
        reg.CreateAdditionalEXEAssociations(qs("VbTool.Rom"),
                                            {qs("a"), qs("&A"), qs("a.exe"), qs("b"), qs("&B")});
    });
    ASSERT_TRUE(fiveItems);
    EXPECT_EQ(fiveItems->number(), cRegistry::ErrInvalidItemList);
    // Both the constant's name and its number are pinned.
    EXPECT_EQ(fiveItems->number(), -2147194452);
    EXPECT_EQ(fiveItems->source(), qs("test_registry.cRegistry"));
    EXPECT_EQ(fiveItems->description(),
              qs("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected Name/Text/Command"));

    // No key named Other.Rom was ever written below HKEY_CLASSES_ROOT.
    const auto noClass = raisedBy(
        [&] { reg.CreateAdditionalEXEAssociations(qs("Other.Rom"), {qs("a"), qs("&A"), qs("a.exe")}); });
    ASSERT_TRUE(noClass);
    EXPECT_EQ(noClass->number(), cRegistry::ErrClassNotDefined);
    EXPECT_EQ(noClass->description(), qs("Error - attempt to create additional associations before class defined."));

    // The class lies under HKEY_CLASSES_ROOT; the object still points at HKEY_LOCAL_MACHINE.
    reg.setClassKey(HKEY_LOCAL_MACHINE);
    // The lookup does not go through SOFTWARE\Classes, so the existing class is not found directly
    // below HKEY_LOCAL_MACHINE.
    const auto wrongRoot =
        raisedBy([&] { reg.CreateAdditionalEXEAssociations(qs("VbTool.Rom"), {qs("a"), qs("&A"), qs("a.exe")}); });
    ASSERT_TRUE(wrongRoot);
    EXPECT_EQ(wrongRoot->number(), cRegistry::ErrClassNotDefined);

    // None of the three refused calls changed the file.
    EXPECT_EQ(fileBytes(), before);
}

} // namespace
