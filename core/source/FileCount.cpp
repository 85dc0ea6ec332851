/*
 * Counts files on a worker thread so the reader need not wait: start() launches the walk over the
 * same ImageSource steps, total() publishes the count with release and acquire ordering, and the
 * destructor or waitForTotal() joins the thread.
 */
#include "FileCount.h"

#include "ImageSource.h"

FileCount::FileCount(QByteArrayList paths)
    : m_paths(std::move(paths))
{
}

FileCount::~FileCount()
{
    m_stopping.store(true, std::memory_order_relaxed);
    if (m_thread.joinable())
        m_thread.join();
}

void FileCount::start()
{
    // A running or unjoined thread is still joinable, and a finished count blocks a restart, so
    // later calls return here.
    if (m_thread.joinable() || total() >= 0)
        return;
    m_thread = std::thread([this] {
        // Standard input is one file; its bytes belong to the read itself.
        QByteArrayList walked;
        qsizetype count = 0;
        for (const QByteArray &path : std::as_const(m_paths)) {
            // "-" counts once and stays out of the source, so standard input is never read.
            if (path == "-")
                ++count;
            else
                walked.append(path);
        }
        ImageSource source(walked);
        // When stopped early, the loop ends without storing, and total() stays -1.
        while (!m_stopping.load(std::memory_order_relaxed)) {
            if (!source.nextStep()) {
                m_total.store(count, std::memory_order_release);
                return;
            }
            ++count;
        }
    });
}

qsizetype FileCount::waitForTotal()
{
    start();
    if (m_thread.joinable())
        m_thread.join();
    return total();
}
