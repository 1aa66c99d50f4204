#pragma once

#include <QByteArray>
#include <QString>

// The text that bytes hold: UTF-8 when they are valid UTF-8, otherwise Windows-1252 (Latin-1
// with printable characters in place of most of its control codes), the usual encoding of
// older texts. Every byte then stands for one character of its own, so a text read so is never
// shown with U+FFFD in place of what it holds; a byte that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) reads as the control code of its value, as Latin-1 has it.
QString DecodeText(const QByteArray &bytes);
