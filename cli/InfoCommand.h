// tamaro info: everything about each image's header, as text or JSON.
#ifndef INFOCOMMAND_H
#define INFOCOMMAND_H

#include "Command.h"

#include "DatSet.h"
#include "ImageReport.h"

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
    // The report of the image loaded from path, as a JSON object (the DAT
    // match named with the DAT set it was found in) and as lines of text.
    static QJsonObject json(const QString &path, const ImageReport &report, const DatSet &dats);
    static QString text(const QString &path, const ImageReport &report);

    bool m_json = false;
    bool m_hash = false;
    DatSet m_dats;
};

#endif
