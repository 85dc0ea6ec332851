/*
 * Runs the tamaro command-line program as a child process for tests and prepares files for it.
 * Each runner starts a QProcess and hands it to finish, which waits, checks for a crash and
 * collects the exit code and both output streams. As root, runTamaroUnprivileged copies the
 * program, its library and the leak suppressions into the folder and runs them as nobody through
 * setpriv.
 */
#include "CliTestSupport.h"
#include "UnprivilegedSteps.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <unistd.h>

// Parse problems are recorded as test failures, and output that is no JSON array gives an empty
// array, so callers keep running.
QJsonArray CliResult::json() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << out.toStdString();
    EXPECT_TRUE(document.isArray());
    return document.array();
}

namespace {

CliResult finish(QProcess &process)
{
    CliResult result;
    // A program that cannot start or runs longer than 60 seconds fails the test and gives a
    // default CliResult.
    if (!process.waitForStarted() || !process.waitForFinished(60000)) {
        ADD_FAILURE() << "tamaro did not run: " << process.errorString().toStdString();
        return result;
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "tamaro crashed";
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

} // namespace

CliResult runTamaro(const QStringList &arguments, const QString &program)
{
    QProcess process;
    process.start(program, arguments);
    return finish(process);
}

CliResult runTamaroUnprivileged(const QStringList &arguments, const QString &folder)
{
    // Without root the program already runs unprivileged, so it is started in place.
    if (!tamaro_test::runningAsRoot())
        return runTamaro(arguments);
    // Group and others get search rights on the folder so that nobody can reach the copies inside.
    QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeGroup | QFile::ExeOther);
    if (!tamaro_test::othersCanSearch(QFile::encodeName(folder).constData())) {
        ADD_FAILURE() << folder.toStdString() << " is out of reach of the user nobody";
        return {};
    }
    // The program finds its library beside itself.
    const QString program = folder + QStringLiteral("/tamaro");
    const QString library = folder + QLatin1Char('/') + QFileInfo(QStringLiteral(TAMARO_LIBRARY_PATH)).fileName();
    for (const auto &[from, to] : {std::pair{QStringLiteral(TAMARO_CLI_PATH), program},
                                   std::pair{QStringLiteral(TAMARO_LIBRARY_PATH), library}}) {
        if (!QFile::exists(to) && !QFile::copy(from, to)) {
            ADD_FAILURE() << "cannot copy " << from.toStdString() << " to " << to.toStdString();
            return {};
        }
    }
    // LeakSanitizer reads its suppressions as nobody too: from a copy beside the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS")).split(QLatin1Char(':'));
    // Each "suppressions=" entry is rewritten to name the folder's copy, which is made readable by
    // all.
    for (QString &option : leakOptions) {
        const QString key = QStringLiteral("suppressions=");
        if (!option.startsWith(key))
            continue;
        const QString copy = folder + QStringLiteral("/lsan.supp");
        if (!QFile::exists(copy))
            QFile::copy(option.mid(key.size()), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        option = key + copy;
    }
    // The variable is only written back when it was set, so no empty LSAN_OPTIONS is added.
    if (environment.contains(QStringLiteral("LSAN_OPTIONS")))
        environment.insert(QStringLiteral("LSAN_OPTIONS"), leakOptions.join(QLatin1Char(':')));

    // setpriv (util-linux) gives up root in a process of its own, then runs the program.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    // "--clear-groups" drops root's supplementary groups, and "--" ends setpriv's options so the
    // program's arguments are never read as setpriv's own.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(tamaro_test::nobodyUser),
                              QStringLiteral("--regid=%1").arg(tamaro_test::nobodyGroup), QStringLiteral("--clear-groups"),
                              QStringLiteral("--"), program}
                      + arguments);
    return finish(process);
}

CliResult runTamaroWithInput(const QStringList &arguments, const QByteArray &input, const QString &outputFile)
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(TAMARO_CLI_PATH), arguments);
    if (process.waitForStarted()) {
        process.write(input);
        // Closing the write channel gives the program end of input after the given bytes; when
        // stdout goes to outputFile, result.out stays empty.
        process.closeWriteChannel();
    }
    return finish(process);
}

CliResult runTamaroBytes(const QList<QByteArray> &arguments, const QString &redirect)
{
    // The shell makes each argument from octal escapes; the "x" keeps a
    // trailing line feed from being cut off by the command substitution.
    QString script = QStringLiteral("set --\n");
    for (const QByteArray &argument : arguments) {
        QString escaped;
        for (const char byte : argument)
            escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
        // For byte 0x0A the escape is "\012"; printf gives a line feed then "x", and "${v%x}"
        // strips the "x" again.
        script += QStringLiteral("v=$(printf '%1x'); set -- \"$@\" \"${v%x}\"\n").arg(escaped);
    }
    // The argument after the script, the program path, becomes $0; redirect goes in unquoted, so
    // the shell reads it as redirection syntax.
    script += QStringLiteral("exec \"$0\" \"$@\" ") + redirect + QLatin1Char('\n');
    return runTamaro({QStringLiteral("-c"), script, QStringLiteral(TAMARO_CLI_PATH)}, QStringLiteral("/bin/sh"));
}

QByteArray makeImage(int size, const QByteArray &title, const QByteArray &maker, const QByteArray &romId, int version,
                     char fill)
{
    return tamaro_test::RomImageBuilder(std::size_t(size), uint8_t(fill))
        .fields(title.toStdString(), maker.toStdString(), romId.toStdString(), uint8_t(version))
        .toByteArray();
}

QString CliTest::write(const QString &name, const QByteArray &bytes)
{
    const QString file = dir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

QByteArray CliTest::read(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

QByteArray CliTest::nativePath(const QByteArray &name) const
{
    // Names are raw bytes placed after the encoded folder path, so tests can make names that are
    // no valid text.
    return QFile::encodeName(dir.path()) + '/' + name;
}

QByteArray CliTest::writeNative(const QByteArray &name, const QByteArray &bytes)
{
    const QByteArray file = nativePath(name);
    // Opening by the byte path avoids any conversion of the name; O_TRUNC replaces whatever a file
    // already held.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << file.toStdString();
    if (fd >= 0) {
        EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    return file;
}

QByteArray CliTest::readNative(const QByteArray &nativePath)
{
    QFile in;
    const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
    // The QFile takes over the descriptor and closes it; when the QFile fails to open, the
    // descriptor is closed here.
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    return in.readAll();
}
