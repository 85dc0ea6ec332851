// tamaro lint: named warnings about each image's header and size.
#ifndef LINTCOMMAND_H
#define LINTCOMMAND_H

#include "Command.h"

class LintCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("lint"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    QString optionsHelp(const QString &parserText) const override;
    QString unknownOptionText(const QString &typed) const override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    bool m_json = false;
    bool m_warningsAreErrors = false;
    // -q: clean images are left out of --json as well.
    bool m_quiet = false;
    // Warnings switched off with -Wno-NAME.
    QStringList m_ignored;
};

#endif
