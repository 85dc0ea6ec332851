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

// The calling thread's character set, for what it makes and reads while this
// lives: "C.UTF-8" makes libarchive's writer store names as UTF-8 (flagged so
// in a ZIP), "C" is a locale that holds nothing but ASCII.
class TestLocale
{
public:
    explicit TestLocale(const char *name);
    ~TestLocale();
    // Whether the system has that locale, and it is in force.
    bool ok() const { return m_locale != nullptr; }
    TestLocale(const TestLocale &) = delete;
    TestLocale &operator=(const TestLocale &) = delete;

private:
    void *m_locale = nullptr;
    void *m_previous = nullptr;
};

// A Virtual Boy image of size bytes filled with fill, with title in its header
// (reserved bytes zero, maker "01", ROM ID "VTSJ").
QByteArray makeTestImage(int size, const QByteArray &title, char fill = '\x5A');

#endif
