// tamaro info: everything about each image's header, as text or JSON.
#ifndef INFOCOMMAND_H
#define INFOCOMMAND_H

#include "Command.h"

#include "DatSet.h"

#include <QJsonObject>

class InfoCommand : public Command
{
public:
    QString name() const override { return QStringLiteral("info"); }
    QString summary() const override;
    QString details() const override;
    void addOptions(QCommandLineParser &parser) override;
    bool prepare(const QCommandLineParser &parser, const QStringList &files, QString *error) override;
    int run(const QStringList &files, CommandContext &context) override;

private:
    // The facts of the image loaded from path, with the JSON field names.
    QJsonObject describe(const QString &path, CommandContext &context) const;
    static QString text(const QString &path, const QJsonObject &facts);

    bool m_json = false;
    bool m_hash = false;
    DatSet m_dats;
};

#endif
