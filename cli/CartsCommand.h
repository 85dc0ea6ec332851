// tamaro carts: lists the flash cartridges "pad --cart" knows.
#ifndef CARTSCOMMAND_H
#define CARTSCOMMAND_H

#include "Command.h"

class CartsCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("carts"); }
    QString summary() const override;
    QString arguments() const override { return {}; }
    bool takesImages() const override { return false; }
    int run(const QStringList &files, CommandContext &context) override;
};

#endif
