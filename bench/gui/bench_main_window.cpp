// Timing of the main window:
//  - start-up: from creating frmMain (with its start-up checks) to its first
//    show, against a bare QMainWindow with one menu, the floor. Each start-up is
//    measured in a fresh process of this program, as a user starts it, so both
//    sides pay the same first-use costs (fonts, style, platform).
//  - opening a 4 MiB image with OpenRom until the fields are on screen.
// Prints the medians; the targets are start-up within 1.3 times the floor and
// opening under 10 ms.
#include "WindowDialogs.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Answers every box with its default and cancels every file dialog.
class SilentDialogs : public WindowDialogs
{
public:
    QMessageBox::StandardButton message(QWidget *, const QString &, const QString &, QMessageBox::Icon,
                                        QMessageBox::StandardButtons, QMessageBox::StandardButton answer) override
    {
        return answer;
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override { return {}; }
    QString folderName(QWidget *, const QString &, const QString &) override { return {}; }
};

// Shows the window and waits until the platform has exposed it.
void showAndWait(QWidget &window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// One start-up in this process: prints the milliseconds from creating the
// window to its first show.
int startUpOnce(const QString &which, const QString &folder)
{
    QSettings store(folder + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    store.setValue(QStringLiteral("Settings/Base Directory"), folder);
    store.sync();
    SilentDialogs dialogs;
    const frmMain::Environment environment = frmMain::defaultEnvironment(store, dialogs);
    // As the program does at its start, before it creates the window.
    if (which != QLatin1String("floor"))
        QApplication::setWindowIcon(frmMain::programIcon());

    QElapsedTimer timer;
    timer.start();
    if (which == QLatin1String("floor")) {
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Tamaro Header"));
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Quit"));
        showAndWait(window);
        std::printf("%.4f\n", elapsedMs(timer));
    } else {
        frmMain window(environment);
        if (!window.Form_Load())
            return 1;
        showAndWait(window);
        std::printf("%.4f\n", elapsedMs(timer));
    }
    return 0;
}

double startUpInChild(const QString &which, const QString &folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-up"), which, folder});
    if (!child.waitForFinished(30000) || child.exitCode() != 0) {
        std::fprintf(stderr, "start-up of %s failed: is libTamaro.so beside this program?\n", qPrintable(which));
        std::exit(1);
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--start-up"))
        return startUpOnce(arguments[2], arguments[3]);

    QTemporaryDir dir;
    // The settings store is written (and flushed to disk) at every start-up; a
    // store in memory shows the window's own work apart from the disk's.
    QTemporaryDir memory(QStringLiteral("/dev/shm/tamaro-bench-XXXXXX"));
    constexpr int rounds = 15;
    const auto compare = [&](const QString &folder, const char *where) {
        std::vector<double> floorMs, startUpMs;
        startUpInChild(QStringLiteral("window"), folder); // the first run fills the caches
        for (int i = 0; i < rounds; ++i) {
            floorMs.push_back(startUpInChild(QStringLiteral("floor"), folder));
            startUpMs.push_back(startUpInChild(QStringLiteral("window"), folder));
        }
        const double floorMedian = median(floorMs);
        const double startUpMedian = median(startUpMs);
        std::printf("start-up to first show (fresh process each, settings %s): frmMain %.2f ms, bare window with "
                    "one menu %.2f ms (medians of %d); ratio %.2f (target <= 1.30)\n",
                    where, startUpMedian, floorMedian, rounds, startUpMedian / floorMedian);
    };
    compare(dir.path(), "on disk");
    if (memory.isValid())
        compare(memory.path(), "in memory");

    // A 4 MiB image with a valid header, opened again and again in one window.
    QByteArray image(0x400000, '\x11');
    image.replace(image.size() - 544, 32, QByteArray("BENCHMARK TITLE     \0\0\0\0\0" "01VXBE\0", 32));
    const QString file = dir.filePath(QStringLiteral("image.vb"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size())
        return 1;
    out.close();

    // Each open stores the recent list, as every successful open does.
    const auto openTimes = [&](const QString &folder, const char *where) {
        QSettings store(folder + QStringLiteral("/open.ini"), QSettings::IniFormat);
        SilentDialogs dialogs;
        frmMain window(frmMain::defaultEnvironment(store, dialogs));
        if (!window.Form_Load())
            std::exit(1);
        showAndWait(window);
        std::vector<double> openMs;
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            window.OpenRom(file);
            QCoreApplication::processEvents();
            openMs.push_back(elapsedMs(timer));
        }
        if (window.windowTitle() != QStringLiteral("Tamaro Header - [BENCHMARK TITLE]")) {
            std::fprintf(stderr, "the image did not open\n");
            std::exit(1);
        }
        std::printf("OpenRom of a 4 MiB image until shown (settings %s): %.2f ms median of 50 (target < 10 ms)\n",
                    where, median(openMs));
    };
    openTimes(dir.path(), "on disk");
    if (memory.isValid())
        openTimes(memory.path(), "in memory");
    return 0;
}
