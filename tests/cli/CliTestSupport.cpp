#include "CliTestSupport.h"

#include "RomHeader.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>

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

CliResult runTamaroWithInput(const QStringList &arguments, const QByteArray &input, const QString &outputFile)
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(TAMARO_CLI_PATH), arguments);
    if (process.waitForStarted()) {
        process.write(input);
        process.closeWriteChannel();
    }
    return finish(process);
}

QByteArray makeImage(int size, const QByteArray &title, const QByteArray &maker, const QByteArray &romId, int version,
                     char fill)
{
    QByteArray bytes(size, fill);
    const QByteArray header = title.leftJustified(20, ' ', true) + QByteArray(5, '\0')
                              + maker.leftJustified(2, ' ', true) + romId.leftJustified(4, ' ', true)
                              + char(version);
    bytes.replace(size - RomHeader::OffsetFromEnd, RomHeader::Size, header);
    return bytes;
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
