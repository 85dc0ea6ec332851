// tamaro pad: mirrors an image up to a larger power-of-two size.
#ifndef PADCOMMAND_H
#define PADCOMMAND_H

#include "Command.h"

struct FlashCartridge;

class PadCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("pad"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    qint64 m_size = 0;
    // --cart: the cartridge whose size rules replace --size.
    const FlashCartridge *m_cartridge = nullptr;
    WriteTarget m_target;
};

#endif
