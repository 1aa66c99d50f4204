#pragma once

// Tells the program at once when an allocation of the decoder fails: the C library's malloc,
// calloc or realloc giving nothing (this program puts its own in front of them, which only
// watch), and Qt refusing a picture past its allocation limit or one it could not allocate.
// A reader that goes on after a failed allocation may crash; the program then knows why.
namespace OutOfMemory {

// Qt's messages pass through here from now on; notices go to the answers' descriptor.
void Install(int answers);
// A request begins: the first failure from now on is told, once.
void Watch();
// The answer to the request follows: a notice would break into it.
void Unwatch();
// An allocation failed.
void Note();

} // namespace OutOfMemory
