#pragma once

#include <QString>

class QByteArray;

// A fetched page's bytes as text, in the character set that the page names: a byte-order
// mark first, then the charset of its Content-Type header, then the charset of a <meta> tag
// in its first 1024 bytes, where browsers look for one. A page that names none, or names a
// set unknown here, is read as UTF-8 when its bytes are UTF-8 and as Latin-1 otherwise.
namespace PageText {

QString Decode(const QByteArray &body, const QString &contentType);

} // namespace PageText
