/*
 * Checks the text form of the registry tree through RegistryTextFormat::write and parse, with no
 * store involved. It checks the exact layout written, that any name and data read back unchanged,
 * what a hand-edited file may hold, and that a fault names its line. Trees are built with
 * root(index), addSubkey and setValue; the expected text shows index 0 as HKEY_CLASSES_ROOT, 1 as
 * HKEY_CURRENT_USER and 3 as HKEY_USERS.
 */
#include "RegistryCodes.h"
#include "RegistryTextFormat.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QString>

namespace {

// Drops lines starting with ';', so the expected text does not depend on the comment lines that
// write puts in.
QByteArray withoutComments(const QByteArray &text)
{
    QByteArrayList kept;
    for (const QByteArray &line : text.split('\n'))
        if (!line.startsWith(';'))
            kept.append(line);
    return kept.join('\n');
}

// Text data as REG_SZ holds it: the characters followed by one NUL.
QByteArray sz(const char *text)
{
    return QByteArray(text) + '\0';
}

TEST(RegistryTextFormat, WritesKeysAndValuesInTheirOrderAndReadableForms)
{
    RegistryTree tree;
    tree.root(0).addSubkey(".vb").setValue("", REG_SZ, sz("Tamaro.VbRom"));
    RegistryKeyNode &example = tree.root(1).addSubkey("Software").addSubkey("Example");
    example.setValue("Name", REG_SZ, sz("C:\\Games\\\"Teleroboxer\".vb"));
    example.setValue("Path", REG_EXPAND_SZ, sz("%HOME%/roms"));
    example.setValue("List", REG_MULTI_SZ, QByteArray("a\0b\0\0", 5));
    example.setValue("Count", REG_DWORD, QByteArray("\x78\x56\x34\x12", 4));
    example.setValue("Big", REG_DWORD_BIG_ENDIAN, QByteArray("\x12\x34\x56\x78", 4));
    example.setValue("Blob", REG_BINARY, QByteArray("\x01\xAB\x00", 3));
    example.setValue("Odd", 11, QByteArray("\x00\x01", 2));
    example.setValue("Bare", REG_SZ, "no terminator");
    example.setValue("Lines", REG_SZ, sz("tab\there\r\nGr\xC3\xBC\xC3\x9F" "e \xFF\x7F"));
    example.addSubkey("100% Sub]key");
    example.addSubkey("Empty");
    tree.root(3).setValue("AtTheRoot", REG_DWORD, QByteArray(4, '\0'));
    // Filled in by the store itself: never written.
    RegistryKeyNode &filled = tree.root(3).addSubkey(".DEFAULT");
    // Marked as store-filled, the key and its value, flagged by the fourth argument, are left out
    // of the written text.
    filled.synthetic = true;
    filled.setValue("Fonts", REG_SZ, sz("/fonts"), true);

    // Software has no values yet gets a header, since it is the path to Example. Backslashes and
    // quotes are escaped. Dword bytes 78 56 34 12 are written as 12345678, and dword_be as stored.
    // Type 11 uses hex(11). Text lacking its terminator falls back to hex(1) so the missing NUL
    // survives. Tabs, CR, LF, invalid UTF-8 and DEL are escaped. '%' in a key name becomes %25,
    // while ']' is kept, and a root holding a value gets its own header.
    EXPECT_EQ(withoutComments(RegistryTextFormat::write(tree)).toStdString(),
              "Tamaro Registry 1\n"
              "\n"
              "[HKEY_CLASSES_ROOT\\.vb]\n"
              "@=sz:\"Tamaro.VbRom\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Example]\n"
              "\"Name\"=sz:\"C:\\\\Games\\\\\\\"Teleroboxer\\\".vb\"\n"
              "\"Path\"=expand_sz:\"%HOME%/roms\"\n"
              "\"List\"=multi_sz:\"a\\0b\\0\"\n"
              "\"Count\"=dword:12345678\n"
              "\"Big\"=dword_be:12345678\n"
              "\"Blob\"=hex:01,ab,00\n"
              "\"Odd\"=hex(11):00,01\n"
              "\"Bare\"=hex(1):6e,6f,20,74,65,72,6d,69,6e,61,74,6f,72\n"
              "\"Lines\"=sz:\"tab\\there\\r\\nGr\xC3\xBC\xC3\x9F" "e \\xff\\x7f\"\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Example\\100%25 Sub]key]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Example\\Empty]\n"
              "\n"
              "[HKEY_USERS]\n"
              "\"AtTheRoot\"=dword:00000000\n");
}

TEST(RegistryTextFormat, AnyNamesAndDataReadBackExactly)
{
    QByteArray everyByte;
    for (int i = 1; i < 256; ++i)
        everyByte.append(static_cast<char>(i));
    RegistryTree tree;
    // Byte 92, the backslash, is left out because it separates key names; every other non-NUL byte
    // is in the name.
    RegistryKeyNode &odd = tree.root(2).addSubkey(everyByte.mid(0, 91) + everyByte.mid(92, 160)); // all but "\"
    // The value name starts with a NUL, and the data holds every byte twice, each copy ending in a
    // NUL.
    odd.setValue(QByteArray(1, '\0') + everyByte, REG_SZ, everyByte + '\0' + everyByte + '\0');
    // Each sequence named in the text is invalid UTF-8 in the name.
    odd.setValue("\xC2\x80 C1 control, \xED\xA0\x80 surrogate, \xF4\x90\x80\x80 too high", REG_MULTI_SZ, "");
    odd.setValue("short dword", REG_DWORD, "\x01\x02\x03");
    odd.setValue("long big-endian", REG_DWORD_BIG_ENDIAN, "\x01\x02\x03\x04\x05");
    odd.setValue("highest type", 0xFFFFFFFFu, everyByte);
    odd.setValue("empty", REG_NONE, "");
    odd.addSubkey("%41").addSubkey("[x]").addSubkey("\xE3\x83\x86\xE3\x83\xAC\xE3\x83\x9C");
    tree.root(6).setValue("", REG_EXPAND_SZ, sz(""));

    const QByteArray text = RegistryTextFormat::write(tree);
    RegistryTree back;
    QString error;
    // Parse must take back everything write produced: the same content, the same text on
    // rewriting, and no control byte on any line.
    ASSERT_TRUE(RegistryTextFormat::parse(text, back, &error)) << error.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(back.sameContent(tree));
    EXPECT_EQ(RegistryTextFormat::write(back), text);
    for (const QByteArray &line : text.split('\n'))
        for (char c : line)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) << "control byte in " << line.toStdString();
}

TEST(RegistryTextFormat, ReadsHandEditedFiles)
{
    // The text starts with a UTF-8 byte-order mark and uses CRLF. It also has a comment, a blank
    // line, padding around the header, a lower-case root, spaces around '=' and ':', an upper-case
    // type, hex with spaces, a short dword, an empty hex(0), a raw tab and non-ASCII text in a
    // name, and no final newline.
    const QByteArray text = "\xEF\xBB\xBFTamaro Registry 1\r\n"
                            "; edited by hand\r\n"
                            "\r\n"
                            "  [hkey_current_user\\Software\\Child]  \r\n"
                            "\t\"\" = SZ : \"unnamed\"\r\n"
                            "[HKEY_CURRENT_USER\\Software]\r\n"
                            "\"Bytes\"=hex: 01, 02 ,03\r\n"
                            "\"Small\"=dword:1f\r\n"
                            "\"Nothing\"=hex(0):\r\n"
                            "\"raw tab\tand \xC3\xA4\"=sz:\"\"";
    RegistryTree tree;
    QString error;
    ASSERT_TRUE(RegistryTextFormat::parse(text, tree, &error)) << error.toStdString();

    // Child comes before its parent's header; Software, created on the way, may then have a header
    // of its own without counting as a repeat.
    const RegistryKeyNode *software = tree.find(1, {"SOFTWARE"});
    ASSERT_TRUE(software);
    ASSERT_EQ(software->subkeys().size(), 1u);
    EXPECT_EQ(software->subkeys()[0]->name(), QByteArray("Child"));
    ASSERT_TRUE(software->subkeys()[0]->value(""));
    EXPECT_EQ(software->subkeys()[0]->value("")->data, sz("unnamed"));
    EXPECT_EQ(software->value("bytes")->data, QByteArray("\x01\x02\x03"));
    // "1f" is read as a number and stored as four little-endian bytes.
    EXPECT_EQ(software->value("small")->data, QByteArray("\x1f\0\0\0", 4));
    EXPECT_EQ(software->value("nothing")->type, uint32_t(REG_NONE));
    EXPECT_TRUE(software->value("RAW TAB\tAND \xC3\x84")) << "names compare without case, also beyond ASCII";

    RegistryTree empty;
    // Empty or blank text parses as an empty tree, even without the signature line.
    EXPECT_TRUE(RegistryTextFormat::parse("", empty));
    EXPECT_TRUE(RegistryTextFormat::parse("\n  \n", empty));
}

TEST(RegistryTextFormat, FaultNamesItsLine)
{
    RegistryTree tree;
    QString error;
    EXPECT_FALSE(RegistryTextFormat::parse("Tamaro Registry 1\n\n[HKEY_USERS\\a]\n\"v\"=sz:\"\\q\"\n", tree, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 4: "))) << error.toStdString();
    EXPECT_FALSE(RegistryTextFormat::parse("Tamaro Registry 2\n", tree, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 1: "))) << error.toStdString();
}

} // namespace
