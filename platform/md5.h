#pragma once

#include <QByteArray>

// The MD5 digest (RFC 1321) of the bytes, as its 16 raw bytes.
QByteArray MD5(const QByteArray &bytes);
