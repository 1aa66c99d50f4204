#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The field cipher: a block cipher of two 32-bit words with the round function and key
// mixing of RC5, keyed by a hash of the password. The number of rounds follows from the
// length of the key table and the number of key words from the key, so the core also runs
// the published RC5-32 parameters; the plug-in uses 15 rounds and 8 key words.
//
// The constants and the byte order below are part of every stored value: text enciphered
// under other ones cannot be read back.
namespace fieldcipher {

inline constexpr std::uint32_t hashSeed = 0x6A09E667;
inline constexpr std::uint32_t tableStart = 0xB7E15163;
inline constexpr std::uint32_t tableStep = 0x9E3779B9;
inline constexpr std::size_t blockSize = 8;
inline constexpr std::size_t rounds = 15;
inline constexpr std::size_t keyWords = 8;

using KeyTable = std::array<std::uint32_t, 2 * rounds + 2>;
using KeyWords = std::array<std::uint32_t, keyWords>;

// The key words of a password; every byte counts, however long the password is.
KeyWords hashPassword(std::span<const std::uint8_t> password);

// Fills the table (2 * rounds + 2 words) from the table start and step and mixes the key
// words into it; the key words, at least one, are used up on the way.
void expandKey(std::span<std::uint32_t> table, std::span<std::uint32_t> key);

// Enciphers or deciphers each whole block of the data in place, on its own, both words
// little-endian; a tail shorter than a block stays as it is.
void encipher(std::span<const std::uint32_t> table, std::span<std::uint8_t> data);
void decipher(std::span<const std::uint32_t> table, std::span<std::uint8_t> data);

} // namespace fieldcipher
