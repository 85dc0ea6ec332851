// A main window started in a temporary folder: its settings store, its files and
// its scripted dialogs all live there, never in the user's own.
#ifndef MAINWINDOWFIXTURE_H
#define MAINWINDOWFIXTURE_H

#include "RomImageBuilder.h"
#include "ScriptedDialogs.h"
#include "frmMain.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

// Texts from plain ASCII literals (the program is built without implicit conversions).
inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

class MainWindowFixture
{
public:
    QTemporaryDir dir;
    std::unique_ptr<QSettings> store;
    ScriptedDialogs dialogs;
    frmMain::Environment environment;
    std::unique_ptr<frmMain> window;

    MainWindowFixture()
    {
        store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        // The dialogs start in the test folder.
        store->setValue(QStringLiteral("Settings/Base Directory"), dir.path());
        environment = frmMain::defaultEnvironment(*store, dialogs);
        setFontDir(dir.filePath(QStringLiteral("fonts")) + QLatin1Char('/'));
        environment.katakanaFontInstalled = [] { return true; };
        // Not the machine's MAME list: a collection test chooses its DATs.
        environment.defaultDat = [] { return QString(); };
        // Not the test program's own arguments: developer mode only when a test asks.
        environment.commandLine.clear();
        environment.openPath.clear();
    }

    // The font folder start-up is told about.
    QString fontDir;
    void setFontDir(const QString &folder)
    {
        fontDir = folder;
        environment.fontDir = [folder] { return folder; };
    }

    // Builds the window and runs start-up; the window is not shown.
    bool load()
    {
        store->sync();
        window = std::make_unique<frmMain>(environment);
        return window->Form_Load();
    }

    // Start-up that must succeed, with the start-up boxes forgotten.
    frmMain &start()
    {
        if (!load())
            qFatal("start-up failed");
        dialogs.requests.clear();
        return *window;
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // The settings as stored, read back through a fresh store on the same file.
    QString stored(const QString &key) const
    {
        store->sync();
        QSettings fresh(store->fileName(), QSettings::IniFormat);
        return fresh.value(QStringLiteral("Settings/") + key).toString();
    }

    // An image of length bytes with a varied fill, zero reserved bytes but a
    // marked fifth one, and the given header fields (texts as header bytes,
    // padded with spaces).
    static QByteArray romBytes(int length, const QByteArray &title = "SAMPLE GAME", const QByteArray &maker = "01",
                               const QByteArray &romId = "VXBE", uint8_t version = 0)
    {
        return tamaro_test::RomImageBuilder(std::size_t(length))
            .pattern([](std::size_t i) { return (i * 7 + 3) & 0xFF; })
            .fields(title.toStdString(), maker.toStdString(), romId.toStdString(), version)
            .reserved(0, 0x5A)
            .toByteArray();
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = path(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write a test file");
        return file;
    }

    static QByteArray readFile(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Opens a file through File > Open ROM..., answering the dialog with it.
    void openThroughMenu(const QString &file)
    {
        dialogs.files.enqueue(file);
        window->mnuFileOpen->trigger();
    }

    // Starts the window, writes bytes to the file name in the test folder and
    // opens it through the menu; the boxes and dialogs so far are forgotten.
    QString startWithImage(const QString &name, const QByteArray &bytes)
    {
        start();
        const QString file = writeFile(name, bytes);
        openThroughMenu(file);
        dialogs.requests.clear();
        return file;
    }
};

#endif
