/*
 * Checks that OutputFile::write returns an empty string on success and a problem text otherwise,
 * with each test working in its own temporary folder. The fixture builds native byte paths, reads
 * files back through stdio, reads permission bits and lists the folder. With these each test
 * checks content, mode and that no extra file was left beside the target. Cases cover new and
 * replaced files, things that are not regular files, a write cut off by the file size limit,
 * writes as the user nobody, and symbolic links.
 */
#include "OutputFile.h"
#include "UnprivilegedSteps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class OutputFileTest : public ::testing::Test
{
protected:
    // The encoded folder is joined to the raw name bytes, so a name holding a non-ASCII byte such
    // as \xff reaches the file system unchanged.
    QByteArray path(const QByteArray &name) const { return QFile::encodeName(dir.path()) + '/' + name; }

    static QByteArray readAll(const QByteArray &nativePath)
    {
        QByteArray bytes;
        FILE *file = std::fopen(nativePath.constData(), "rb");
        if (!file)
            return bytes;
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, qsizetype(got));
        std::fclose(file);
        return bytes;
    }

    static mode_t modeOf(const QByteArray &nativePath)
    {
        // Zeroed first, so a failed stat yields mode 0; the mask keeps the permission bits and the
        // setuid, setgid and sticky bits but drops the file type.
        struct stat info = {};
        ::stat(nativePath.constData(), &info);
        return info.st_mode & 07777;
    }

    // The names in the folder: a write leaves no file of its own behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path().toStdString()))
            found.push_back(entry.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared with
        // fixed vectors.
        std::sort(found.begin(), found.end());
        return found;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(OutputFileTest, WritesNewFilesByTheUmaskAndReplacesKeepingTheMode)
{
    // Under umask 022 the new file is expected at 0644; the old mask is put back at the end.
    const mode_t mask = ::umask(022);
    const QByteArray fresh = path("new\xff.bin");
    EXPECT_EQ(OutputFile::write(fresh, "first").toStdString(), "");
    EXPECT_EQ(readAll(fresh), "first");
    EXPECT_EQ(modeOf(fresh), 0644u);

    // The file is narrowed to 0600, so the replacing write must keep that mode rather than take
    // the umask's 0644 again.
    ASSERT_EQ(::chmod(fresh.constData(), 0600), 0);
    EXPECT_EQ(OutputFile::write(fresh, QByteArray(100000, 'x')).toStdString(), "");
    EXPECT_EQ(readAll(fresh), QByteArray(100000, 'x'));
    EXPECT_EQ(modeOf(fresh), 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"new\xff.bin"});
    ::umask(mask);
}

TEST_F(OutputFileTest, WhatIsNoRegularFileIsRefusedAndKept)
{
    const QByteArray fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray folder = path("folder");
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // Each case pairs a path with a word its problem text must contain: a FIFO, a folder, and a
    // file under a folder that does not exist.
    const struct
    {
        QByteArray path;
        const char *reason;
    } cases[] = {
        {fifo, "not a regular file"},
        {folder, "folder"},
        {path("missing/out.bin"), "no such folder"},
    };
    for (const auto &c : cases) {
        const QString problem = OutputFile::write(c.path, "bytes");
        EXPECT_TRUE(problem.contains(QLatin1StringView(c.reason))) << c.path.constData() << ": " << problem.toStdString();
    }
    // The FIFO is still a FIFO, so the refused write did not replace it with a regular file.
    struct stat info;
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder"}));
}

// A write that fails part way (here at the file size limit, as on a full
// disk) leaves the file that was there whole, and nothing beside it.
TEST_F(OutputFileTest, AFailedWriteKeepsTheOldFile)
{
    const QByteArray file = path("image.vb");
    ASSERT_EQ(OutputFile::write(file, "old bytes").toStdString(), "");

    // The limit drops to 4096 bytes and SIGXFSZ is ignored, so writing 1 MiB fails with an error
    // instead of the signal ending the process; both are restored right after.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString problem = OutputFile::write(file, QByteArray(1 << 20, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(readAll(file), "old bytes");
    EXPECT_EQ(names(), std::vector<std::string>{"image.vb"});
}

// As the library saves: a file we may not write is refused and kept; where the
// folder takes no new file, a file we may write is rewritten where it is.
TEST_F(OutputFileTest, AReadOnlyFileIsKeptAndOneInAReadOnlyFolderIsRewritten)
{
    // The folder is opened to everyone so nobody can reach it; the test is skipped when the helper
    // reports that others cannot search it.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    if (!tamaro_test::othersCanSearch(QFile::encodeName(dir.path()).constData()))
        GTEST_SKIP() << "the test folder is out of reach of the user nobody";
    const QByteArray locked = path("locked.vb");
    const QByteArray open = path("open.vb");
    ASSERT_EQ(OutputFile::write(locked, "locked bytes").toStdString(), "");
    ASSERT_EQ(OutputFile::write(open, "open bytes, longer").toStdString(), "");
    ASSERT_EQ(::chmod(locked.constData(), 0444), 0);
    ASSERT_EQ(::chmod(open.constData(), 0666), 0);
    // The unprivileged access lasts for one write; if it cannot be set up, a text that matches no
    // expectation is returned, so the checks fail.
    const auto unprivilegedWrite = [](const QByteArray &file) {
        const tamaro_test::UnprivilegedFileAccess unprivileged;
        return unprivileged.ok() ? OutputFile::write(file, "new") : QStringLiteral("could not act as nobody");
    };
    // Written while the folder is still 0777, so this refusal comes from the file's 0444 mode
    // alone.
    const QString lockedProblem = unprivilegedWrite(locked);
    // At 0555 the folder takes no new file, so the 0666 file must be rewritten in place; the
    // shorter new content also checks that the old tail is cut off.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    const QString openProblem = unprivilegedWrite(open);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_TRUE(lockedProblem.contains(QLatin1String("permission denied"))) << lockedProblem.toStdString();
    EXPECT_EQ(readAll(locked), "locked bytes");
    EXPECT_EQ(openProblem.toStdString(), "");
    EXPECT_EQ(readAll(open), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"locked.vb", "open.vb"}));
}

// A symbolic link is written through and stays a link, also when the file it
// names is not there yet; a loop of links is refused.
TEST_F(OutputFileTest, ALinkIsWrittenThroughAlsoToAFileNotThereYet)
{
    // link.vb names target.vb relatively, and that file does not exist yet; chain.vb names link.vb
    // by its full path, so the write goes through two links.
    ASSERT_EQ(::symlink("target.vb", path("link.vb").constData()), 0);
    ASSERT_EQ(::symlink(path("link.vb").constData(), path("chain.vb").constData()), 0);
    EXPECT_EQ(OutputFile::write(path("chain.vb"), "through").toStdString(), "");
    EXPECT_EQ(readAll(path("target.vb")), "through");
    struct stat info;
    // lstat does not follow links, so both names must still be links after the write.
    for (const char *name : {"link.vb", "chain.vb"}) {
        ASSERT_EQ(::lstat(path(name).constData(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
    }

    ASSERT_EQ(::symlink("loop2", path("loop1").constData()), 0);
    ASSERT_EQ(::symlink("loop1", path("loop2").constData()), 0);
    EXPECT_FALSE(OutputFile::write(path("loop1"), "bytes").isEmpty());
    EXPECT_EQ(names(), (std::vector<std::string>{"chain.vb", "link.vb", "loop1", "loop2", "target.vb"}));
}
