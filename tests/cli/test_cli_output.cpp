// The output layer in process: messages, JSON and the progress line.
#include "Output.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

struct Streams
{
    Streams() { out.open(QIODevice::WriteOnly), err.open(QIODevice::WriteOnly); }
    QBuffer out;
    QBuffer err;
};

} // namespace

TEST(CliOutput, ProgressShowsOnATerminalOnlyAndIsClearedBeforeMessagesAndAtTheEnd)
{
    Streams streams;
    Output output(streams.out, streams.err, true, 0);
    output.progress().start(2);
    output.progress().step(0, QStringLiteral("long-name.vb"));
    output.progress().step(1, QStringLiteral("b.vb"));
    output.problem(QStringLiteral("b.vb"), QStringLiteral("Invalid VB ROM image."));
    output.finish();
    EXPECT_EQ(streams.err.data(), QByteArray("\r[1/2] long-name.vb")
                                             + "\r[2/2] b.vb" + QByteArray(8, ' ')
                                             + "\r" + QByteArray(18, ' ') + "\r"
                                             "tamaro: b.vb: Invalid VB ROM image.\n");
    EXPECT_TRUE(streams.out.data().isEmpty());
}

TEST(CliOutput, NoProgressWhenNotATerminalOrForAShortBatch)
{
    for (const bool terminal : {false, true}) {
        Streams streams;
        Output output(streams.out, streams.err, terminal, terminal ? Progress::DelayMs : 0);
        output.progress().start(1);
        output.progress().step(0, QStringLiteral("a.vb"));
        output.finish();
        EXPECT_TRUE(streams.err.data().isEmpty()) << terminal;
    }
}

TEST(CliOutput, MessagesAreOneLineAndJsonIsOneArrayWithTheSchema)
{
    Streams streams;
    Output output(streams.out, streams.err, false);
    output.setJson(true);
    output.problem(QStringLiteral("a.vb"), QStringLiteral("first\rsecond\nthird"));
    output.addObject({{QStringLiteral("path"), QStringLiteral("b.vb")}});
    output.addError(QStringLiteral("a.vb"), QStringLiteral("LoadTooSmall"), QStringLiteral("too small"));
    EXPECT_TRUE(streams.out.data().isEmpty());
    output.finish();
    EXPECT_EQ(streams.err.data(), QByteArray("tamaro: a.vb: first second third\n"));
    const QJsonArray array = QJsonDocument::fromJson(streams.out.data()).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[0][u"schema"].toInt(), 2);
    EXPECT_EQ(array[1][u"schema"].toInt(), 2);
    EXPECT_EQ(array[1][u"error"][u"status"].toString(), QStringLiteral("LoadTooSmall"));
    EXPECT_EQ(array[1][u"error"][u"message"].toString(), QStringLiteral("too small"));
}
