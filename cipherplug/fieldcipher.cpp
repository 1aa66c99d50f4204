#include "cipherplug/fieldcipher.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace fieldcipher {

namespace {

std::uint32_t readWord(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

void writeWord(std::uint8_t *bytes, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = std::uint8_t(word >> (8 * i));
}

// std::rotl takes its count modulo the width, as the cipher wants; the int keeps it exact.
int count(std::uint32_t value)
{
    return int(value % 32);
}

void encipherBlock(std::span<const std::uint32_t> s, std::uint32_t &a, std::uint32_t &b)
{
    a += s[0];
    b += s[1];
    for (std::size_t r = 1; 2 * r + 1 < s.size(); ++r) {
        a = std::rotl(a ^ b, count(b)) + s[2 * r];
        b = std::rotl(b ^ a, count(a)) + s[2 * r + 1];
    }
}

void decipherBlock(std::span<const std::uint32_t> s, std::uint32_t &a, std::uint32_t &b)
{
    for (std::size_t r = s.size() / 2 - 1; r >= 1; --r) {
        b = std::rotr(b - s[2 * r + 1], count(a)) ^ a;
        a = std::rotr(a - s[2 * r], count(b)) ^ b;
    }
    b -= s[1];
    a -= s[0];
}

template <typename Transform>
void forEachBlock(
    std::span<const std::uint32_t> table, std::span<std::uint8_t> data, Transform transform)
{
    assert(table.size() >= 2 && table.size() % 2 == 0);
    for (std::size_t at = 0; at + blockSize <= data.size(); at += blockSize) {
        std::uint8_t *block = data.data() + at;
        std::uint32_t a = readWord(block);
        std::uint32_t b = readWord(block + 4);
        transform(table, a, b);
        writeWord(block, a);
        writeWord(block + 4, b);
    }
}

} // namespace

KeyWords hashPassword(std::span<const std::uint8_t> password)
{
    KeyWords key {};
    for (std::size_t i = 0; i < key.size(); ++i) {
        std::uint32_t h = hashSeed;
        for (std::uint8_t byte : password)
            h = std::rotl(h, count(h + std::uint32_t(i))) ^ byte;
        key[i] = h;
    }
    return key;
}

void expandKey(std::span<std::uint32_t> table, std::span<std::uint32_t> key)
{
    assert(!table.empty() && !key.empty());
    table[0] = tableStart;
    for (std::size_t k = 1; k < table.size(); ++k)
        table[k] = table[k - 1] + tableStep;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    const std::size_t steps = 3 * std::max(table.size(), key.size());
    for (std::size_t step = 0, i = 0, j = 0; step < steps; ++step) {
        a = table[i] = std::rotl(table[i] + a + b, 3);
        b = key[j] = std::rotl(key[j] + a + b, count(a + b));
        i = (i + 1) % table.size();
        j = (j + 1) % key.size();
    }
}

void encipher(std::span<const std::uint32_t> table, std::span<std::uint8_t> data)
{
    forEachBlock(table, data, encipherBlock);
}

void decipher(std::span<const std::uint32_t> table, std::span<std::uint8_t> data)
{
    forEachBlock(table, data, decipherBlock);
}

} // namespace fieldcipher
