// tamaro checksum: the two identification checksums of each image.
#ifndef CHECKSUMCOMMAND_H
#define CHECKSUMCOMMAND_H

#include "Command.h"

class ChecksumCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("checksum"); }
    QString summary() const override;
    QString details() const override;
    int run(const QStringList &files, CommandContext &context) override;
};

#endif
