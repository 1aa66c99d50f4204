// The reading half of XMLDictionary: a document's entries into a Dictionary.
#include "foundation/xmldictionary.h"

#include <memory>
#include <optional>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/base64.h"
#include "platform/collection.h"
#include "platform/dictionary.h"
#include "platform/folderitem.h"
#include "platform/memoryblock.h"
#include "platform/regularfile.h"

namespace XMLDictionary {
namespace {

// Far beyond any document the program writes, and shallow enough that reading nested
// containers (one level of recursion each) cannot exhaust the stack.
constexpr int maximumDepth = 256;

// The document is checked whole before any entry is taken, so that a refused text leaves
// the dictionary as it was. QXmlStreamReader fetches no DTD and no external entity (none is
// resolved without a resolver) and bounds the expansion of internal ones.
bool isReadable(const QByteArray &text)
{
    QXmlStreamReader xml(text);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > maximumDepth)
            return false;
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return !xml.hasError();
}

// A missing or unreadable version counts as 0.
double versionOf(const QXmlStreamReader &xml)
{
    return Value(xml.attributes().value(QLatin1String("version")).toString()).DoubleValue();
}

void storeValue(const Value &key, const Value &value, Object &container)
{
    if (auto *dictionary = dynamic_cast<Dictionary *>(&container)) {
        if (!key.IsNil())
            dictionary->SetValue(key, value);
    } else if (auto *collection = dynamic_cast<Collection *>(&container)) {
        collection->Add(value);
    }
}

// The Dictionary that a nested dict element adds to: the one already under the key, or a
// new one.
std::shared_ptr<Dictionary> dictionaryFor(const Value &key, const Object &container)
{
    const auto *dictionary = dynamic_cast<const Dictionary *>(&container);
    if (dictionary && !key.IsNil()) {
        if (auto existing = dictionary->Lookup(key, Value()).As<Dictionary>())
            return existing;
    }
    return std::make_shared<Dictionary>();
}

class Reader
{
public:
    explicit Reader(const QByteArray &text)
        : myXml(text)
    { }

    bool read(Dictionary &dictionary);

private:
    void parseEntries(Object &container);
    // The value of the element at hand; nothing for an element of another name, or whose
    // text holds no value of its kind (an integer out of range is not wrapped).
    std::optional<Value> readValue(const Value &key, const Object &container);
    std::optional<Value> readText(const QString &name);
    QString nodeContents();

    QXmlStreamReader myXml;
};

bool Reader::read(Dictionary &dictionary)
{
    if (!myXml.readNextStartElement())
        return false;
    const double version = versionOf(myXml);
    if (myXml.name() != QLatin1String("plist")) {
        if (version > 1.1)
            return false;
        parseEntries(dictionary);
        return true;
    }
    if (!myXml.readNextStartElement() || myXml.name() != QLatin1String("dict") || version > 1.0)
        return false;
    parseEntries(dictionary);
    return true;
}

// A key element sets the key for the next element, and every other element clears it.
void Reader::parseEntries(Object &container)
{
    Value pendingKey;
    while (myXml.readNextStartElement()) {
        if (pendingKey.IsNil() && myXml.name() == QLatin1String("key")) {
            pendingKey = nodeContents();
            continue;
        }
        if (const std::optional<Value> value = readValue(pendingKey, container))
            storeValue(pendingKey, *value, container);
        if (!myXml.isEndElement())
            myXml.skipCurrentElement();
        pendingKey = Value();
    }
}

std::optional<Value> Reader::readValue(const Value &key, const Object &container)
{
    const QString name = myXml.name().toString();
    if (name == QLatin1String("dict")) {
        const std::shared_ptr<Dictionary> dictionary = dictionaryFor(key, container);
        parseEntries(*dictionary);
        return dictionary;
    }
    if (name == QLatin1String("array")) {
        const auto collection = std::make_shared<Collection>();
        parseEntries(*collection);
        return collection;
    }
    if (name == QLatin1String("true") || name == QLatin1String("false"))
        return name == QLatin1String("true");
    if (name == QLatin1String("null"))
        return Value();
    return readText(name);
}

std::optional<Value> Reader::readText(const QString &name)
{
    static const QStringList textElements = { QStringLiteral("string"), QStringLiteral("integer"),
        QStringLiteral("real"), QStringLiteral("date"), QStringLiteral("color"),
        QStringLiteral("data"), QStringLiteral("file") };
    if (!textElements.contains(name))
        return std::nullopt;
    const QString text = nodeContents();
    bool ok = false;
    if (name == QLatin1String("string"))
        return text;
    if (name == QLatin1String("integer")) {
        const std::int32_t number = text.toInt(&ok, 10);
        return ok ? std::optional<Value>(number) : std::nullopt;
    }
    if (name == QLatin1String("real")) {
        const double number = text.toDouble(&ok);
        return ok ? std::optional<Value>(number) : std::nullopt;
    }
    if (name == QLatin1String("date")) {
        // With or without milliseconds: the property-list form has none.
        const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
        return date.isValid() ? std::optional<Value>(date) : std::nullopt;
    }
    if (name == QLatin1String("color")) {
        const std::uint32_t rgb = text.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<Value>(Color { rgb }) : std::nullopt;
    }
    const std::optional<QByteArray> bytes = DecodeBase64(text.toLatin1());
    if (name == QLatin1String("file")) // nil when it names no file
        return bytes ? Value(FolderItem::FromSaveInfo(*bytes)) : Value();
    return bytes ? std::optional<Value>(std::make_shared<MemoryBlock>(*bytes)) : std::nullopt;
}

// The element's text, and the written form of whatever else it holds (child elements,
// comments, CDATA sections), read up to its end tag.
QString Reader::nodeContents()
{
    QString contents;
    // The markup is appended to the same string as the plain text, in document order; at
    // depth 0 no start tag of the writer is left open.
    QXmlStreamWriter markup(&contents);
    int depth = 0;
    while (!myXml.atEnd()) {
        const QXmlStreamReader::TokenType token = myXml.readNext();
        if (token == QXmlStreamReader::EndElement && depth-- == 0)
            break;
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        if (depth == 0 && token == QXmlStreamReader::Characters && !myXml.isCDATA())
            contents += myXml.text();
        else
            markup.writeCurrentToken(myXml);
    }
    return contents;
}

} // namespace

bool LoadXML(Dictionary &dictionary, const QByteArray &text)
{
    return isReadable(text) && Reader(text).read(dictionary);
}

bool LoadXML(Dictionary &dictionary, const FolderItem &file)
{
    const RegularFile::Contents contents = RegularFile::Read(file.Path(), MaximumFileBytes);
    return contents.outcome == RegularFile::Contents::Outcome::Read
        && LoadXML(dictionary, contents.bytes);
}

} // namespace XMLDictionary
