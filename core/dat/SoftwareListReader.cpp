/*
 * Turns a MAME software list into DatContents, one DatEntry per <rom> inside a part's rom data
 * area. Reading::run pulls XML tokens and hands each start tag, end tag and text run to start(),
 * end() and characters(), which share the stack of open element names in m_open. A <software>
 * start clears m_software and notes where its ROMs will begin in the entry list; readRom() and
 * readInfo() fill the entry and m_software as their tags arrive; the closing </software> copies
 * the software's fields into every ROM appended since. The first problem ends the read and is
 * returned with its line.
 */
#include "SoftwareListReader.h"

#include "DatFields.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <utility>

namespace {

// Tells an absent attribute (a null view) from one that is present but empty (an empty, non-null
// view), so callers can skip the first and still validate the second.
QStringView attribute(const QXmlStreamReader &xml, QStringView name)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.qualifiedName() == name)
            return a.value().isNull() ? QStringView(u"") : a.value();
    }
    return {};
}

// The reader's state: where in a <software> it stands and what it has read of it.
class Reading
{
public:
    Reading(const QByteArray &text, DatContents *contents) : m_contents(contents)
    {
        DatFields::readXml(m_xml, m_buffer, text);
    }

    QString run();

private:
    QString start();
    QString end();
    QString characters();
    QString readRom();
    QString readInfo();

    QBuffer m_buffer;
    QXmlStreamReader m_xml;
    DatContents *m_contents;
    // The names of the open elements, outermost first.
    QStringList m_open;
    DatEntry m_software;
    // Index in m_contents->entries of the current software's first ROM; end() fills the entries
    // from here to the end of the list.
    qsizetype m_softwareFirstEntry = 0;
    // Inside a <dataarea name="rom">, and its size (-1 when it gives none).
    bool m_inRomArea = false;
    qint64 m_dataAreaSize = -1;
    // Where characters() appends text, or null when the open element's text is not kept;
    // m_textWhat names that element in a problem.
    QString *m_text = nullptr;
    QStringView m_textWhat;
};

QString Reading::run()
{
    m_contents->format = DatContents::Format::SoftwareList;
    QString problem;
    // Stops at the first problem, so later tokens never overwrite it.
    while (problem.isEmpty() && !m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD: problem = DatFields::dtdProblem(m_xml); break;
        case QXmlStreamReader::StartElement: problem = start(); break;
        case QXmlStreamReader::EndElement: problem = end(); break;
        case QXmlStreamReader::Characters: problem = characters(); break;
        default: break;
        }
    }
    // The stream's own error, such as malformed XML, is reported only when no check failed first.
    if (problem.isEmpty() && m_xml.hasError())
        problem = DatFields::xmlProblem(m_xml);
    if (!problem.isEmpty())
        return QStringLiteral("line %1: %2").arg(m_xml.lineNumber()).arg(problem);
    return {};
}

QString Reading::start()
{
    const QStringView name = m_xml.name();
    // A new child element ends collecting the text of the element it sits in.
    m_text = nullptr;
    // Checked before the push, so m_open never grows beyond MaxDepth.
    if (m_open.size() >= DatContents::MaxDepth)
        return QStringLiteral("elements are nested more than %1 deep").arg(DatContents::MaxDepth);
    m_open.append(name.toString());
    const qsizetype depth = m_open.size();
    if (depth == 1) {
        if (name != u"softwarelist")
            return QStringLiteral("the root element is %1, not \"softwarelist\"").arg(DatFields::quoted(name));
        // The description attribute names the list; the name attribute is used only when it is
        // absent or empty.
        QStringView title = attribute(m_xml, u"description");
        if (title.isEmpty())
            title = attribute(m_xml, u"name");
        return DatFields::takeText(u"list's description", title, &m_contents->name);
    }
    if (depth == 2 && name == u"software") {
        m_software = DatEntry();
        m_softwareFirstEntry = m_contents->entries.size();
        return DatFields::takeText(u"software name", attribute(m_xml, u"name"), &m_software.game);
    }
    // m_open[1] is the depth-2 element, so tags at depth 3 or deeper outside a <software> are
    // ignored.
    if (depth < 3 || m_open[1] != u"software")
        return {};
    if (depth == 3) {
        const struct
        {
            QStringView element;
            QString *target;
        } texts[] = {
            {u"description", &m_software.description},
            {u"year", &m_software.year},
            {u"publisher", &m_software.publisher},
        };
        for (const auto &text : texts) {
            if (name == text.element) {
                m_text = text.target;
                m_textWhat = text.element;
            }
        }
        return name == u"info" ? readInfo() : QString();
    }
    // Only the ROM's own data area holds the image; sram and eeprom areas do not.
    if (depth == 4 && m_open[2] == u"part" && name == u"dataarea" && attribute(m_xml, u"name") == u"rom") {
        m_inRomArea = true;
        m_dataAreaSize = -1;
        const QStringView size = attribute(m_xml, u"size");
        // -1 is left in place when the data area gives no size, and readRom() then leaves its
        // ROM's size at -1 unless the ROM gives one.
        return size.isNull() ? QString() : DatFields::takeSize(size, true, &m_dataAreaSize);
    }
    // Only a <rom> directly inside the rom data area counts: depth 5 is softwarelist, software,
    // part, dataarea, rom.
    if (depth == 5 && m_inRomArea && name == u"rom")
        return readRom();
    return {};
}

QString Reading::readInfo()
{
    const QStringView kind = attribute(m_xml, u"name");
    const QStringView value = attribute(m_xml, u"value");
    // Info items with any other name are ignored.
    if (kind == u"serial")
        return DatFields::takeSerials(value, &m_software.serials);
    if (kind == u"alt_title")
        return DatFields::takeText(u"alternative title", value, &m_software.altTitle);
    return {};
}

QString Reading::readRom()
{
    // Checked before appending, so the list stops at MaxEntries.
    if (m_contents->entries.size() >= DatContents::MaxEntries)
        return QStringLiteral("more than %1 ROM entries").arg(DatContents::MaxEntries);
    DatEntry entry;
    QString problem = DatFields::takeText(u"ROM name", attribute(m_xml, u"name"), &entry.rom);
    if (!problem.isEmpty())
        return problem;
    // A ROM that gives no size fills its data area.
    entry.size = m_dataAreaSize;
    // An absent attribute leaves the field as it is; a present but empty one still goes to the
    // check, which may refuse it.
    if (const QStringView size = attribute(m_xml, u"size"); !size.isNull()) {
        if (problem = DatFields::takeSize(size, true, &entry.size); !problem.isEmpty())
            return problem;
    }
    if (const QStringView crc = attribute(m_xml, u"crc"); !crc.isNull()) {
        if (problem = DatFields::takeDigest(u"crc", crc, 8, &entry.crc32); !problem.isEmpty())
            return problem;
    }
    if (const QStringView sha1 = attribute(m_xml, u"sha1"); !sha1.isNull()) {
        if (problem = DatFields::takeDigest(u"sha1", sha1, 40, &entry.sha1); !problem.isEmpty())
            return problem;
    }
    // The software's name and other fields are copied into this entry only when its </software>
    // closes.
    m_contents->entries.append(std::move(entry));
    return {};
}

QString Reading::end()
{
    // m_open still holds the closing element here, as it is removed only at the end of this
    // method. For example, a software whose ROMs were appended at indexes 5 and 6 has
    // m_softwareFirstEntry 5, and both entries take its name, description and game codes.
    if (m_open.size() == 2 && m_open[1] == u"software") {
        QList<DatEntry> &entries = m_contents->entries;
        QStringList codes;
        for (const QString &serial : std::as_const(m_software.serials)) {
            // Only serials in MAME's "VUE-XXXX-REG" form name a game code.
            if (const QString code = DatFields::gameCode(serial, true); !code.isEmpty() && !codes.contains(code))
                codes.append(code);
        }
        for (qsizetype i = m_softwareFirstEntry; i < entries.size(); ++i) {
            DatEntry &entry = entries[i];
            entry.game = m_software.game;
            entry.description = m_software.description;
            entry.year = m_software.year;
            entry.publisher = m_software.publisher;
            entry.altTitle = m_software.altTitle;
            entry.serials = m_software.serials;
            entry.gameCodes = codes;
        }
    }
    // Closing any element at depth 4, the rom data area among them, ends the rom area.
    if (m_open.size() == 4)
        m_inRomArea = false;
    if (!m_open.isEmpty())
        m_open.removeLast();
    // Any end tag ends collecting text.
    m_text = nullptr;
    return {};
}

QString Reading::characters()
{
    if (!m_text)
        return {};
    // Text can arrive in several Characters tokens, so the limit is checked against the text
    // collected so far plus the new run.
    if (m_text->size() + m_xml.text().size() > DatContents::MaxNameLength)
        return QStringLiteral("the %1 is longer than %2 characters").arg(m_textWhat).arg(DatContents::MaxNameLength);
    *m_text += m_xml.text();
    return {};
}

} // namespace

// Each call reads with a fresh Reading, so no state carries over between files.
QString SoftwareListReader::read(const QByteArray &text, DatContents *contents)
{
    return Reading(text, contents).run();
}
