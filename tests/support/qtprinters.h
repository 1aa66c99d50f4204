/*
 * Gives GoogleTest printers for Qt types; it finds them by argument-dependent lookup, so they stay
 * in the types' own namespace.
 */
#pragma once

#include <ostream>

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// Lets GoogleTest print Qt strings readably in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << '}';
}

// Bytes outside the listed and unreserved characters appear as percent codes, so a newline prints
// as %0A.
inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << "QByteArray(\"" << bytes.toPercentEncoding(" /:.-_,;=!?<>()[]{}'\"").toStdString() << "\")";
}

inline void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << 'x' << size.height();
}
