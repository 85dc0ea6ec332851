// Reads a folder into the collection's model as the window does (a proxy
// sorting by name over it), timing the read, the longest gap between the
// ticks of a 1 ms timer on the main thread meanwhile, and the memory.
//
// Usage: bench_collection_read FOLDER [DAT...]
// Prints "seconds rows longest_gap_ms rss_before_kib peak_rss_kib rss_end_kib
// watch_ms" on one line, watch_ms being how long CollectionWatch takes the
// folder in on the main thread once it is read. With BENCH_GAPS set, each gap over 20 ms and each batch that
// took the model over 5 ms is told on standard error.
#include "CollectionModel.h"
#include "CollectionScan.h"
#include "CollectionWatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSortFilterProxyModel>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

long peakKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The resident set now, in KiB.
long currentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The time the calling thread has run, in ms.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_collection_read FOLDER [DAT...]\n");
        return 2;
    }
    const long before = currentKib();

    QElapsedTimer clock;
    clock.start();
    const CollectionScan::Dats dats = CollectionScan::loadDats(arguments.mid(2));
    for (const QString &problem : dats.problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    CollectionScan scan;
    CollectionModel model;
    scan.setDatSet(dats.set);
    model.setDatSet(dats.set);
    QSortFilterProxyModel proxy;
    if (!qEnvironmentVariableIsSet("BENCH_NOPROXY"))
        proxy.setSourceModel(&model);
    proxy.setSortRole(CollectionModel::SortRole);
    proxy.sort(CollectionModel::FileColumn);
    QObject::connect(&scan, &CollectionScan::rowsRead, &model, [&](const QList<CollectionRow> &rows) {
        QElapsedTimer took;
        took.start();
        const double cpuBefore = threadCpuMs();
        model.addRows(rows);
        if (qEnvironmentVariableIsSet("BENCH_GAPS") && took.nsecsElapsed() > 5000000)
            std::fprintf(stderr, "addRows of %d rows took %.1f ms (%.1f ms on the processor)\n", int(rows.size()),
                         took.nsecsElapsed() / 1e6, threadCpuMs() - cpuBefore);
    });

    // The main thread's stalls: the longest time between two ticks.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
        if (qEnvironmentVariableIsSet("BENCH_GAPS") && sinceTick.nsecsElapsed() > 20000000)
            std::fprintf(stderr, "gap %.1f ms at %.3f s, %d rows\n", sinceTick.nsecsElapsed() / 1e6,
                         clock.nsecsElapsed() / 1e9, model.rowCount());
        sinceTick.restart();
    });

    CollectionWatch watch;
    QObject::connect(&scan, &CollectionScan::finished, [&](bool cancelled) {
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        ticker.stop();
        if (qEnvironmentVariableIsSet("BENCH_GAPS")) {
            const struct mallinfo2 info = mallinfo2();
            std::fprintf(stderr, "malloc: in use %.1f MiB, mmapped %.1f MiB, arena %.1f MiB, free %.1f MiB\n",
                         info.uordblks / 1048576.0, info.hblkhd / 1048576.0, info.arena / 1048576.0,
                         info.fordblks / 1048576.0);
        }
        const long end = currentKib();
        QElapsedTimer watching;
        watching.start();
        watch.watch(QFile::encodeName(arguments[1]));
        const double watchMs = double(watching.nsecsElapsed()) / 1e6;
        QTextStream(stdout) << QString::asprintf("%.4f %d %.1f %ld %ld %ld %.1f\n", seconds, model.rowCount(),
                                                 double(longestGap) / 1e6, before, peakKib(), end, watchMs);
        app.exit(cancelled ? 1 : 0);
    });
    QTimer::singleShot(0, [&] {
        sinceTick.start();
        ticker.start();
        scan.start(QFile::encodeName(arguments[1]));
    });
    return app.exec();
}
