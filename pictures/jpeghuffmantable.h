#pragma once

#include <array>

#include <QByteArrayView>
#include <QtGlobal>

// A Huffman table of a JPEG's entropy-coded data as a DHT segment gives it: how many codes of
// each length from 1 to 16 bits, then their symbols in code order (T.81 Annex C). Codes are
// found by their first nine bits at one look, longer ones length by length.
class JpegHuffmanTable final
{
public:
    struct Code
    {
        int length = 0;
        int symbol = 0;
    };

    JpegHuffmanTable(const std::array<quint8, 16> &counts, QByteArrayView symbols, bool dc);

    // The JPEG library refuses to decode with a table whose codes do not fit their lengths
    // (or take the code of all ones) or, for DC differences, a symbol above 15 bits.
    bool IsSound() const { return mySound; }
    // The code that the next 16 bits of data begin with; 16 bits of symbol 0 when they begin
    // with none, which the JPEG library reads as a zero too.
    Code Decode(quint32 next16) const
    {
        if (const quint16 fast = myFast[next16 >> (16 - fastBits)])
            return { fast >> 8, fast & 0xFF };
        for (int length = fastBits + 1; length <= 16; ++length) {
            const int code = int(next16 >> (16 - length));
            if (code <= myLastCode[length])
                return { length, mySymbols[code + myFirstIndex[length]] };
        }
        return { 16, 0 };
    }

    // The tables of T.81 Annex K.3 (slot 0 luminance, 1 chrominance), which the JPEG library
    // takes for a sequential JPEG that defines none, as motion JPEG frames do.
    static const JpegHuffmanTable &Standard(bool dc, int slot);

private:
    static constexpr int fastBits = 9;

    bool build(const std::array<quint8, 16> &counts);

    bool mySound = false;
    std::array<quint16, 1 << fastBits> myFast {}; // length << 8 | symbol; 0 for longer codes
    std::array<int, 17> myLastCode {}; // by length; -1 where there is none
    std::array<int, 17> myFirstIndex {}; // by length: a code's symbol index minus it
    std::array<quint8, 256> mySymbols {};
};
