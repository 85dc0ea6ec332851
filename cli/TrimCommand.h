// tamaro trim: cuts a mirrored image to its smallest part.
#ifndef TRIMCOMMAND_H
#define TRIMCOMMAND_H

#include "Command.h"

// The trim command as the tool runs it: name(), summary() and details() feed the help, and
// addOptions() and prepare() set up what run() uses for the files.
class TrimCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("trim"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    QString m_outputPath;
    bool m_dryRun = false;
};

#endif
