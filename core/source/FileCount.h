// How many files the paths of an ImageSource come to, counted on a thread of
// its own while the source itself is read, for a progress line's total.
//
// A file is one step of ImageSource::nextStep(): a loose file, an archive (all
// its members), a member named alone, a folder that cannot be listed; "-"
// (standard input) is one file and is never read. Counting only walks folders
// and looks at names, never opening a file or an archive. It can be stopped
// between any two files; one folder's listing is the longest wait.
#ifndef FILECOUNT_H
#define FILECOUNT_H

#include <QByteArrayList>

#include <atomic>
#include <thread>

class FileCount
{
public:
    explicit FileCount(QByteArrayList paths);
    // Stops the count and waits for its thread.
    ~FileCount();
    FileCount(const FileCount &) = delete;
    FileCount &operator=(const FileCount &) = delete;

    // Begins counting; later calls do nothing.
    void start();
    // The number of files, once counted; -1 before that.
    qsizetype total() const { return m_total.load(std::memory_order_acquire); }
    // Counts, if not begun yet, and waits for the number of files.
    qsizetype waitForTotal();

private:
    QByteArrayList m_paths;
    std::atomic<qsizetype> m_total{-1};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

#endif
