#include "FileSizeLimitSignal.h"
#include "RomImage.h"
#include "RomLibrary.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

TEST(RomLibrary, MissingFileIsAnErrorNotACrash)
{
    QTemporaryDir dir;
    RomLibrary library(dir.filePath(RomLibrary::fileName()));
    RomImage image;
    image.allocate();
    EXPECT_THROW(library.LoadVbRom(dir.filePath(QStringLiteral("x.vb")), image), RomLibraryError);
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
    image.length = 0;
    EXPECT_EQ(library.GetVbRomChecksum(image, -1), QByteArray("00000000"));
}

#ifdef Q_OS_LINUX
namespace {

// Saves an image of 64 KiB over a file in a child process whose file-size limit
// is 4 KiB, with SIGXFSZ as start-up leaves it or at its default; returns the
// child's wait status.
int saveUnderFileSizeLimit(const QString &libraryPath, const QString &target, bool startUp)
{
    RomImage image;
    image.allocate();
    image.length = 0x10000;
    std::memset(image.bytes.get(), 0x5A, size_t(image.length));
    const pid_t child = fork();
    if (child == 0) {
        if (startUp)
            ignoreFileSizeLimitSignal();
        const rlimit limit{0x1000, 0x1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(100);
        try {
            RomLibrary library(libraryPath);
            _exit(library.SaveVbRom(target, image));
        } catch (...) {
            _exit(101);
        }
    }
    int status = -1;
    if (child > 0)
        waitpid(child, &status, 0);
    return status;
}

} // namespace

TEST(RomLibrary, SavePastTheFileSizeLimitFailsAndKeepsTheFile)
{
    // The test lives beside the library, as the program does.
    const QString libraryPath =
        QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() + QLatin1Char('/')
        + RomLibrary::fileName();
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("game.vb"));
    const QByteArray old(0x300, char(0x11));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old), old.size());
    }
    const auto contents = [&target] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Left at its default, the signal ends the process half way through the save...
    const int killed = saveUnderFileSizeLimit(libraryPath, target, false);
    ASSERT_TRUE(WIFSIGNALED(killed)) << killed;
    EXPECT_EQ(WTERMSIG(killed), SIGXFSZ);
    EXPECT_EQ(contents(), old);

    // ...ignored as start-up does, the save reports its failure, and the old file stays.
    const int failed = saveUnderFileSizeLimit(libraryPath, target, true);
    ASSERT_TRUE(WIFEXITED(failed)) << failed;
    EXPECT_EQ(WEXITSTATUS(failed), int(SaveWriteFailed));
    EXPECT_EQ(contents(), old);
}
#endif
