#pragma once

#include <optional>

#include <QByteArray>

// Base64 of RFC 2045, cut into lines of the given length (0: one line) separated by a
// carriage return and a line feed.
QByteArray EncodeBase64(const QByteArray &bytes, int lineLength);

// Decodes Base64 text, skipping line ends and tabs; nothing when the text holds any other
// character that is not Base64.
std::optional<QByteArray> DecodeBase64(const QByteArray &text);
