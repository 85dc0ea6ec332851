/*
 * Tests the ROM library binding: calls into a missing file or into a library lacking the entry
 * points raise RomLibraryError, and the built library loads from its default path.
 */
#include "RomImage.h"
#include "RomLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(RomLibrary, MissingFileIsAnErrorNotACrash)
{
    QTemporaryDir dir;
    RomLibrary library(dir.filePath(RomLibrary::fileName()));
    RomImage image;
    image.allocate();
    EXPECT_THROW(library.LoadVbRom(dir.filePath(QStringLiteral("x.vb")), image), RomLibraryError);
    // The checksum call fails too, as nothing could be bound from a library file that does not
    // exist.
    EXPECT_THROW(library.GetVbRomChecksum(image, -1), RomLibraryError);
}

TEST(RomLibrary, MissingEntryPointIsAnError)
{
    // A real shared library that is not Tamaro: it lacks every entry point.
    RomLibrary library(QStringLiteral("libc.so.6"));
    RomImage image;
    image.allocate();
    try {
        library.SaveVbRom(QStringLiteral("/nonexistent/x.vb"), image);
        FAIL() << "expected an error";
    } catch (const RomLibraryError &error) {
        // The error text names the entry point that could not be found.
        EXPECT_NE(std::string(error.what()).find("SaveVbRom"), std::string::npos) << error.what();
    }
}

TEST(RomLibrary, BindsTheBuiltLibraryByName)
{
    // The test lives beside the library, as the program does.
    int argc = 1;
    char name[] = "test_records";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(QFile::exists(RomLibrary::defaultPath())) << RomLibrary::defaultPath().toStdString();

    RomLibrary library;
    RomImage image;
    image.allocate();
    // With length zero the image holds no bytes, and the checksum of nothing comes back as eight
    // zero digits.
    image.length = 0;
    EXPECT_EQ(library.GetVbRomChecksum(image, -1), QByteArray("00000000"));
}
