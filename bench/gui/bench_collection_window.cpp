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
// Usage: bench_collection_window FOLDER DAT
// Prints one line of name=value pairs: seconds rows missing longest_gap_ms
// busiest_gap_ms open_ms main_window_kib peak_kib above_mib
// With BENCH_GAPS set, each gap over 20 ms is told on standard error, with
// the thread's time on the processor in it.
#include "CollectionModel.h"
#include "WindowDialogs.h"
#include "frmCollection.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>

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

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0, busiestGap = 0, cpuAtTick = 0;
    double openMs = 0, seconds = 0;
    QEventLoop reading;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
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
        ticker.start();
        clock.start();
        window.OpenFolder(folder);
        openMs = double(clock.nsecsElapsed()) / 1e6;
    });
    reading.exec();

    frmCollection &collection = *window.collectionWindow();
    const long peakKib = statusKib("VmHWM");
    std::printf("seconds=%.4f rows=%d missing=%d longest_gap_ms=%.1f busiest_gap_ms=%.1f open_ms=%.1f "
                "main_window_kib=%ld peak_kib=%ld above_mib=%.1f\n",
                seconds, collection.model().readRowCount(), collection.model().missingRowCount(),
                double(longestGap) / 1e6, double(busiestGap) / 1e6, openMs, mainWindowKib, peakKib,
                double(peakKib - mainWindowKib) / 1024);
    return 0;
}
