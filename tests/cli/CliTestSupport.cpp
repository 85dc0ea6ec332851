#include "CliTestSupport.h"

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

CliResult runTamaro(const QStringList &arguments, const QString &program)
{
    QProcess process;
    process.start(program, arguments);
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
