// The text form of the per-user registry store file.
//
//   Tamaro Registry 1
//   ; comment
//
//   [HKEY_CLASSES_ROOT\.vb]
//   @=sz:"VirtualBoy.Rom"
//
//   [HKEY_USERS\Software\Example]
//   "Name"=sz:"C:\\Games\\x.vb"
//   "Path"=expand_sz:"%HOME%\\roms"
//   "List"=multi_sz:"a\0b\0"
//   "Count"=dword:12345678
//   "Big"=dword_be:12345678
//   "Blob"=hex:01,02,03,04
//   "Odd"=hex(11):00,01
//
// The first line is the signature "Tamaro Registry 1". Blank lines and lines
// starting with ";" are ignored; spaces and tabs around a line are ignored.
//
// A line "[ROOT\name\name]" starts a key; ROOT is one of HKEY_CLASSES_ROOT,
// HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_PERFORMANCE_DATA,
// HKEY_CURRENT_CONFIG, HKEY_DYN_DATA. Key names never hold "\"; in them "%HH"
// stands for the byte 0xHH (a "%" itself is "%25"). Keys appear in order, each
// before its subkeys, so each key's subkeys keep their order; a key that is
// named before its parent brings the parent into being.
//
// Each line "name=type:data" below a key holds one of its values, in order. The
// name is "@" for the key's unnamed value, otherwise a quoted string. Types:
//   sz, expand_sz, multi_sz   a quoted string; the stored data is its bytes and
//                             one terminating NUL (types 1, 2, 7)
//   dword                     a 32-bit number in 1 to 8 hex digits, stored
//                             little-endian (type 4)
//   dword_be                  the same, stored big-endian (type 5)
//   hex                       bytes as two hex digits each, separated by commas,
//                             possibly none (type 3)
//   hex(N)                    the same for the type N in decimal (any type)
// In quoted strings \\ \" \0 \n \r \t and \xHH (two hex digits) stand for bytes;
// any other byte stands for itself. Text is UTF-8 as the registry class stores it.
//
// The writer puts every value in the first form that holds it exactly and escapes
// every control byte, so any content round-trips. A file with anything else in it
// (an unknown line, a key named twice, a value named twice in a key) does not parse.
#ifndef REGISTRYTEXTFORMAT_H
#define REGISTRYTEXTFORMAT_H

#include "RegistryTree.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class RegistryTextFormat
{
public:
    static const char Signature[];

    // Reads text into an empty tree. A text of nothing but blank lines is an
    // empty registry. On failure returns false with the line and the reason in
    // error; the tree then holds whatever was read before the fault.
    static bool parse(QByteArrayView text, RegistryTree &tree, QString *error = nullptr);

    // The text of the tree; values and keys filled in by the store itself are left out.
    static QByteArray write(const RegistryTree &tree);
};

#endif
