#pragma once

#include <QByteArray>
#include <QString>

#include "foundation/xmldictionary.h"
#include "platform/dictionary.h"

namespace XMLDictionaryCheck {

// Reads any input. When the codec accepts it, what was read must write out in both modes,
// read back, and write out the same again: the writer's own output is a fixed point. Gives
// what went wrong, or nothing.
inline QString roundTripProblem(const QByteArray &input)
{
    Dictionary read;
    if (!XMLDictionary::LoadXML(read, input))
        return {};
    for (const bool plistMode : { true, false }) {
        const auto first = XMLDictionary::ExportXMLString(read, plistMode);
        if (!first)
            continue; // a text XML cannot carry, which the reader took from a character reference
        Dictionary again;
        if (!XMLDictionary::LoadXML(again, *first))
            return QStringLiteral("the writer's document was refused:\n")
                + QString::fromUtf8(*first);
        const auto second = XMLDictionary::ExportXMLString(again, plistMode);
        if (!second || *second != *first)
            return QStringLiteral("a second round trip changed the document:\n")
                + QString::fromUtf8(*first) + QStringLiteral("\n---\n")
                + QString::fromUtf8(second.value_or("(refused)"));
    }
    return {};
}

} // namespace XMLDictionaryCheck
