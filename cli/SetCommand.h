// tamaro set: changes header fields by the window's rules.
#ifndef SETCOMMAND_H
#define SETCOMMAND_H

#include "Command.h"

#include <QByteArray>
#include <optional>

class SetCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("set"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    // The new fields as header bytes, unpadded; nothing for a field left alone.
    std::optional<QByteArray> m_title;
    std::optional<QByteArray> m_maker;
    std::optional<QByteArray> m_romId;
    std::optional<int> m_version;
    WriteTarget m_target;
    // --check: compare only, write nothing.
    bool m_check = false;
};

#endif
