// The collection window reading a folder, as a user opens it: the real main
// window is started (offscreen, with its settings in a scratch folder),
// shown and left to settle, and its resident memory taken as the main window
// alone; then the DAT is chosen in the settings as the window's DAT chooser
// stores it, and the folder opened through frmMain::OpenFolder, the path of
// File > Open Folder... and of a folder on the command line.
//
// Measured from the call that opens the folder until the window's read has
// finished: the wall time, the longest gap between the ticks of a 1 ms timer
// on the main thread (the call that opens the folder included, since the
// window's event loop waits for it too), and the peak resident memory
// (VmHWM) above the main window alone.
//
// Beside the longest gap, the most time the window's thread spent on the
// processor between two ticks (busiest_gap_ms): on a machine busy with other
// work a gap also holds the time the thread waited for a processor, which
// the window's own work is not to blame for.
//
// And the longest gap less the time in it when the processor the window's
// thread was on stalled (own_gap_ms): a thread held to each processor, at the
// window's priority, only sleeps 1 ms at a time and notes each time it woke
// over 6 ms late (machine_gap_ms is the longest). The host of a virtual
// machine may take a processor away for a while (some stop one for 100 ms at
// a time once all have been busy), which stalls the thread held to it as well
// as the window's, and that time is the machine's, not the window's. Without
// such stalls own_gap_ms equals longest_gap_ms.
//
// Usage: bench_collection_window FOLDER DAT
// Prints one line of name=value pairs: seconds rows missing longest_gap_ms
// busiest_gap_ms own_gap_ms machine_gap_ms open_ms main_window_kib peak_kib
// above_mib
// With BENCH_GAPS set, each gap over 20 ms is told on standard error, with
// the thread's time on the processor in it, and so is each event that took
// the window's thread over 10 ms: its type and the object that received it.
#include "CollectionModel.h"
#include "WindowDialogs.h"
#include "frmCollection.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

// Answers every box with its default and cancels every file dialog.
class SilentDialogs : public WindowDialogs
{
public:
    QMessageBox::StandardButton message(QWidget *, const QString &text, const QString &, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton answer) override
    {
        // A box during the read is worth knowing of: it would have stopped a user.
        std::fprintf(stderr, "box: %s\n", qPrintable(QString(text).replace(u'\r', u' ')));
        return answer;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString folderName(QWidget *, const QString &, const QString &) override { return {}; }
};

// A line of /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Runs the event loop for ms milliseconds.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The time the calling thread has run, in ns.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// CLOCK_MONOTONIC, in ns.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A stretch of time, in CLOCK_MONOTONIC ns.
struct Span
{
    qint64 begin = 0, end = 0;
};

// One thread on each processor the program may use, each held to its
// processor, sleeping 1 ms at a time and noting when it woke over 6 ms late:
// the stalls of each processor, when the host of a virtual machine takes it
// away. Busy threads of this program at a lower priority cannot hold them up.
class ProcessorStalls
{
public:
    ProcessorStalls()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                m_watchers.push_back(std::make_unique<Watcher>(cpu, m_stop));
        }
    }
    ~ProcessorStalls() { stop(); }

    void stop()
    {
        m_stop = true;
        for (const auto &watcher : m_watchers) {
            if (watcher->thread.joinable())
                watcher->thread.join();
        }
    }

    // After stop(): how much of span processor cpu stalled for, and the
    // longest stall of any processor.
    qint64 overlap(const Span &span, int cpu) const
    {
        qint64 total = 0;
        for (const auto &watcher : m_watchers) {
            if (watcher->cpu != cpu)
                continue;
            for (const Span &stall : watcher->stalls)
                total += std::max<qint64>(0, std::min(span.end, stall.end) - std::max(span.begin, stall.begin));
        }
        return total;
    }
    qint64 longest() const
    {
        qint64 longest = 0;
        for (const auto &watcher : m_watchers) {
            for (const Span &stall : watcher->stalls)
                longest = std::max(longest, stall.end - stall.begin);
        }
        return longest;
    }

private:
    struct Watcher
    {
        Watcher(int cpu, const std::atomic<bool> &stop)
            : cpu(cpu)
            , thread([this, &stop] {
                  cpu_set_t one;
                  CPU_ZERO(&one);
                  CPU_SET(this->cpu, &one);
                  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                  qint64 last = monotonicNs();
                  while (!stop.load()) {
                      const timespec ms{0, 1000000};
                      clock_nanosleep(CLOCK_MONOTONIC, 0, &ms, nullptr);
                      const qint64 now = monotonicNs();
                      if (now - last > 7000000)
                          stalls.push_back({last + 1000000, now});
                      last = now;
                  }
              })
        {
        }
        int cpu;
        std::vector<Span> stalls; // read once the thread has been joined
        std::thread thread;
    };

    std::atomic<bool> m_stop{false};
    std::vector<std::unique_ptr<Watcher>> m_watchers;
};

// Times each event the window's thread handles, when told to.
class TimingApplication : public QApplication
{
public:
    using QApplication::QApplication;
    bool timing = false;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || m_depth > 0)
            return QApplication::notify(receiver, event);
        const int type = event->type();
        QElapsedTimer clock;
        clock.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ns = clock.nsecsElapsed();
        if (ns > 10000000) {
            const QObject *parent = receiver->parent();
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::fprintf(stderr, "event %d to %s \"%s\" (in %s) took %.1f ms, ending at %ld.%06ld\n", type,
                         receiver->metaObject()->className(), qPrintable(receiver->objectName()),
                         parent ? parent->metaObject()->className() : "nothing", double(ns) / 1e6,
                         long(now.tv_sec), long(now.tv_nsec / 1000));
        }
        return handled;
    }

private:
    int m_depth = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: bench_collection_window FOLDER DAT\n");
        return 2;
    }
    const QString folder = arguments[1];
    const QString dat = arguments[2];

    // The settings in a scratch folder, never the user's.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    QSettings store(scratch.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    store.setValue(QStringLiteral("Settings/Base Directory"), scratch.path());
    store.sync();
    SilentDialogs dialogs;
    frmMain::Environment environment = frmMain::defaultEnvironment(store, dialogs);
    // The folder is opened below, timed, not as the command line would.
    environment.openPath.clear();
    environment.refusedPath.clear();
    QApplication::setWindowIcon(frmMain::programIcon());

    frmMain window(environment);
    if (!window.Form_Load()) {
        std::fprintf(stderr, "the main window did not start: is libTamaro.so beside this program?\n");
        return 1;
    }
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    settle(500);
    const long mainWindowKib = statusKib("VmRSS");

    // The DAT as the window's DAT chooser leaves it in the settings.
    store.setValue(QStringLiteral("Settings/") + frmCollection::datKey(1), dat);

    const bool tellGaps = qEnvironmentVariableIsSet("BENCH_GAPS");
    app.timing = tellGaps;
    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0, busiestGap = 0, cpuAtTick = 0, lastTick = 0;
    // Gaps over 5 ms, each with the processors the thread was on at its start
    // and at its end.
    struct Gap
    {
        Span span;
        int firstCpu, lastCpu;
    };
    std::vector<Gap> gapsOver5Ms;
    int cpuAtTickStart = sched_getcpu();
    ProcessorStalls processors;
    double openMs = 0, seconds = 0;
    QEventLoop reading;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const qint64 now = monotonicNs();
        const int cpuNow = sched_getcpu();
        if (now - lastTick > 5000000)
            gapsOver5Ms.push_back({{lastTick, now}, cpuAtTickStart, cpuNow});
        lastTick = now;
        cpuAtTickStart = cpuNow;
        longestGap = std::max(longestGap, gap);
        busiestGap = std::max(busiestGap, cpu - cpuAtTick);
        if (tellGaps && gap > 20000000) {
            frmCollection *collection = window.collectionWindow();
            std::fprintf(stderr, "gap %.1f ms (%.1f ms on the processor) at %.3f s, %d rows\n", double(gap) / 1e6,
                         double(cpu - cpuAtTick) / 1e6, double(clock.nsecsElapsed()) / 1e9,
                         collection ? collection->model().readRowCount() : 0);
        }
        sinceTick.restart();
        cpuAtTick = cpu;
        if (window.collectionWindow() && !window.collectionWindow()->isReading()) {
            seconds = double(clock.nsecsElapsed()) / 1e9;
            ticker.stop();
            reading.quit();
        }
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        cpuAtTick = threadCpuNs();
        lastTick = monotonicNs();
        cpuAtTickStart = sched_getcpu();
        ticker.start();
        clock.start();
        window.OpenFolder(folder);
        openMs = double(clock.nsecsElapsed()) / 1e6;
    });
    reading.exec();
    processors.stop();
    // Gaps of 5 ms or less are the window's own whatever the machine did.
    qint64 ownGap = std::min<qint64>(longestGap, 5000000);
    for (const Gap &gap : gapsOver5Ms) {
        const qint64 stalled = std::max(processors.overlap(gap.span, gap.firstCpu), processors.overlap(gap.span, gap.lastCpu));
        ownGap = std::max(ownGap, gap.span.end - gap.span.begin - stalled);
    }
    const qint64 machineGap = processors.longest();

    frmCollection &collection = *window.collectionWindow();
    const long peakKib = statusKib("VmHWM");
    std::printf("seconds=%.4f rows=%d missing=%d longest_gap_ms=%.1f busiest_gap_ms=%.1f own_gap_ms=%.1f "
                "machine_gap_ms=%.1f open_ms=%.1f main_window_kib=%ld peak_kib=%ld above_mib=%.1f\n",
                seconds, collection.model().readRowCount(), collection.model().missingRowCount(),
                double(longestGap) / 1e6, double(busiestGap) / 1e6, double(ownGap) / 1e6,
                double(machineGap) / 1e6, openMs, mainWindowKib, peakKib,
                double(peakKib - mainWindowKib) / 1024);
    return 0;
}
