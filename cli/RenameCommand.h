// tamaro rename: gives each image that matches a DAT entry the entry's ROM
// name, in its own folder, never over another file.
#ifndef RENAMECOMMAND_H
#define RENAMECOMMAND_H

#include "Command.h"

#include "DatSet.h"

class RenameCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("rename"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    bool m_dryRun = false;
    DatSet m_dats;
};

#endif
