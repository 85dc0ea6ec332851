// Archives written by the tests with libarchive's writer, so each test shows
// the archive it reads.
#ifndef ARCHIVETESTSUPPORT_H
#define ARCHIVETESTSUPPORT_H

#include "RomImageBuilder.h"

#include <QByteArray>
#include <QList>

struct TestMember
{
    QByteArray name;
    QByteArray bytes;
};

enum class TestArchive
{
    Zip,
    SevenZip,
    Gzip,         // one member; its name is not stored
    EncryptedZip, // traditional PKWARE encryption, passphrase "secret"
};

// The archive of these members as bytes; empty when libarchive cannot write it.
QByteArray makeArchive(TestArchive kind, const QList<TestMember> &members);

// A Virtual Boy image of size bytes filled with fill, with title in its header
// (reserved bytes zero, maker "01", ROM ID "VTSJ").
QByteArray makeTestImage(int size, const QByteArray &title, char fill = '\x5A');

#endif
