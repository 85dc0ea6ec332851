// tamaro snippet: the identification snippet of developer mode.
#ifndef SNIPPETCOMMAND_H
#define SNIPPETCOMMAND_H

#include "Command.h"

class SnippetCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("snippet"); }
    QString summary() const override;
    QString details() const override;
    int run(const QStringList &files, CommandContext &context) override;
};

#endif
