// The writing half of XMLDictionary: a Dictionary as the document text, line by line.
#include "foundation/xmldictionary.h"

#include <cmath>

#include <QList>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include "platform/base64.h"
#include "platform/collection.h"
#include "platform/dictionary.h"
#include "platform/folderitem.h"
#include "platform/memoryblock.h"
#include "platform/regularfile.h"

namespace XMLDictionary {
namespace {

const QString plistDoctype
    = QStringLiteral("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
const QString xmldictDoctype
    = QStringLiteral("<!DOCTYPE xmldict PUBLIC \"-//Harrowin//DTD XMLDICT 1.1//EN\" "
                     "\"xmldict-1.1.dtd\">");
const QString lineEnd = QStringLiteral("\n");
constexpr int base64LineLength = 45;
constexpr int realDecimals = 15;

// The Char production of XML 1.0: a text with anything else could not be read back.
bool isXmlText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            return false;
    }
    return true;
}

// By the pattern "-#.0##############": no exponent, no digit before the point below 1, at
// most 15 decimals and at least one.
QString realText(double v)
{
    if (!std::isfinite(v))
        return QString::number(v); // the pattern has no form for these; this one reads back
    QString text = QString::number(std::fabs(v), 'f', realDecimals);
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QLatin1String(".0")))
        text.chop(1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return v < 0 ? QLatin1Char('-') + text : text;
}

QString colorText(Color color)
{
    return QLatin1Char('#') + QString::number(color.rgb, 16).toUpper();
}

class Writer
{
public:
    Writer(QByteArray *document, bool plistMode)
        : myXml(document)
        , myPlist(plistMode)
    { }

    // False when a text could not be written as XML.
    bool write(const Dictionary &dictionary);

private:
    void indent(int depth);
    void writeText(const QString &text);
    void writeEntries(const Object &container, int depth);
    void writeKey(const Value &key, int depth);
    void writeValue(const Value &item, int depth);
    void writeObject(const Object *object, int depth);
    void writeContainer(const QString &name, const Object &container, int depth);
    void writeBase64(const QString &name, const QByteArray &bytes, int depth);
    void writeUnsupported();
    QString dateText(const QDateTime &date) const;

    QXmlStreamWriter myXml;
    bool myPlist;
    bool myValid = true;
    // The containers being written: one met again inside itself is written empty there,
    // which ends the export of a cycle.
    QList<const Object *> myOpen;
};

bool Writer::write(const Dictionary &dictionary)
{
    myXml.writeStartDocument();
    myXml.writeCharacters(lineEnd);
    myXml.writeDTD(myPlist ? plistDoctype : xmldictDoctype);
    indent(0);
    if (myPlist) {
        myXml.writeStartElement(QStringLiteral("plist"));
        myXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
        indent(0);
        writeContainer(QStringLiteral("dict"), dictionary, 0);
    } else {
        myXml.writeStartElement(QStringLiteral("xmldict"));
        myXml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
        writeEntries(dictionary, 1);
    }
    indent(0);
    myXml.writeEndElement();
    myXml.writeCharacters(lineEnd);
    return myValid && !myXml.hasError();
}

void Writer::indent(int depth)
{
    myXml.writeCharacters(lineEnd + QString(depth, QLatin1Char('\t')));
}

// A parser turns a carriage return into a line feed, so it goes out as a character reference.
void Writer::writeText(const QString &text)
{
    if (!isXmlText(text)) {
        myValid = false;
        return;
    }
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            myXml.writeEntityReference(QStringLiteral("#13"));
        myXml.writeCharacters(parts.at(i)); // also when empty: it closes the start tag
    }
}

void Writer::writeEntries(const Object &container, int depth)
{
    if (myOpen.contains(&container))
        return;
    myOpen.append(&container);
    if (const auto *dictionary = dynamic_cast<const Dictionary *>(&container)) {
        for (qsizetype i = 0; i < dictionary->Count(); ++i) {
            writeKey(dictionary->Key(i), depth);
            writeValue(dictionary->ValueAt(i), depth);
        }
    } else if (const auto *collection = dynamic_cast<const Collection *>(&container)) {
        for (qsizetype position = 1; position <= collection->Count(); ++position)
            writeValue(collection->Item(position), depth);
    }
    myOpen.removeLast();
}

void Writer::writeKey(const Value &key, int depth)
{
    if (key.IsNil())
        return;
    indent(depth);
    myXml.writeStartElement(QStringLiteral("key"));
    writeText(key.StringValue());
    myXml.writeEndElement();
}

void Writer::writeValue(const Value &item, int depth)
{
    indent(depth);
    switch (item.kind()) {
    case Value::Kind::Integer:
        myXml.writeTextElement(QStringLiteral("integer"), QString::number(item.IntegerValue()));
        break;
    case Value::Kind::Double:
        myXml.writeTextElement(QStringLiteral("real"), realText(item.DoubleValue()));
        break;
    case Value::Kind::Date:
        myXml.writeTextElement(QStringLiteral("date"), dateText(item.DateValue()));
        break;
    case Value::Kind::String:
        myXml.writeStartElement(QStringLiteral("string"));
        writeText(item.StringValue());
        myXml.writeEndElement();
        break;
    case Value::Kind::Boolean:
        myXml.writeEmptyElement(
            item.BooleanValue() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case Value::Kind::Color:
        if (myPlist)
            writeUnsupported();
        else
            myXml.writeTextElement(QStringLiteral("color"), colorText(item.ColorValue()));
        break;
    case Value::Kind::Object:
        writeObject(item.ObjectValue().get(), depth);
        break;
    case Value::Kind::Nil:
        writeUnsupported();
        break;
    }
}

void Writer::writeObject(const Object *object, int depth)
{
    if (dynamic_cast<const Dictionary *>(object))
        writeContainer(QStringLiteral("dict"), *object, depth);
    else if (dynamic_cast<const Collection *>(object))
        writeContainer(QStringLiteral("array"), *object, depth);
    else if (const auto *block = dynamic_cast<const MemoryBlock *>(object))
        writeBase64(QStringLiteral("data"), block->Bytes(), depth);
    else if (const auto *file = dynamic_cast<const FolderItem *>(object); file && !myPlist)
        writeBase64(QStringLiteral("file"), file->SaveInfo(), depth);
    else
        writeUnsupported();
}

void Writer::writeContainer(const QString &name, const Object &container, int depth)
{
    myXml.writeStartElement(name);
    writeEntries(container, depth + 1);
    indent(depth);
    myXml.writeEndElement();
}

void Writer::writeBase64(const QString &name, const QByteArray &bytes, int depth)
{
    myXml.writeStartElement(name);
    if (!bytes.isEmpty()) {
        for (const QByteArray &line : EncodeBase64(bytes, base64LineLength).split('\n')) {
            indent(depth);
            myXml.writeCharacters(QString::fromLatin1(line.trimmed()));
        }
    }
    indent(depth);
    myXml.writeEndElement();
}

// A property list holds a date as YYYY-MM-DDTHH:MM:SSZ in UTC, the one form that other
// property-list readers take; xmldict keeps the milliseconds and the offset.
QString Writer::dateText(const QDateTime &date) const
{
    return myPlist ? date.toUTC().toString(Qt::ISODate) : date.toString(Qt::ISODateWithMs);
}

// What the mode cannot hold: false in a property list, null in xmldict.
void Writer::writeUnsupported()
{
    myXml.writeEmptyElement(myPlist ? QStringLiteral("false") : QStringLiteral("null"));
}

} // namespace

std::optional<QByteArray> ExportXMLString(const Dictionary &dictionary, bool plistMode)
{
    QByteArray document;
    if (!Writer(&document, plistMode).write(dictionary))
        return std::nullopt;
    return document;
}

bool SaveXML(const Dictionary &dictionary, const FolderItem &file, bool plistMode)
{
    const std::optional<QByteArray> document = ExportXMLString(dictionary, plistMode);
    // QSaveFile would put its copy beside a device that a link leads to and rename it over it.
    if (!document || RegularFile::StampOf(file.Path()).kind == RegularFile::Stamp::Kind::Other)
        return false;
    QSaveFile out(file.Path());
    // Unbuffered, so that a failed write (a full disk) is seen here: an error in the flush
    // within commit() would go unnoticed and a cut file would replace the old one.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return out.write(*document) == document->size() && out.commit();
}

} // namespace XMLDictionary
