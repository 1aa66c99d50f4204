/*
 * Puts malloc, calloc and realloc in front of the C library's own, and a handler in front of Qt's
 * messages, so that a failed allocation reaches Note by either way. Note writes one OutOfMemory
 * record to the descriptor that Install stored, so Install must come before Watch. Watch opens the
 * span in which a failure is told, and Unwatch closes it.
 */
#include "pictures/decoder/outofmemory.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include "pictures/decoderprotocol.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *old, size_t size);
}

namespace {

int answers = -1;
std::atomic<bool> watching = false;
std::atomic<bool> told = false;
QtMessageHandler passOn = nullptr;

// Qt tells of a picture it refuses or cannot allocate, and libpng and libtiff of their own
// failed allocations, only in a warning.
void watchMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("allocation limit"))
        || message.contains(QLatin1String("out of memory"), Qt::CaseInsensitive))
        OutOfMemory::Note();
    if (passOn)
        passOn(type, context, message);
}

} // namespace

extern "C" void *malloc(size_t size) noexcept
{
    // Calling malloc by its plain name here would come back to this function without end.
    void *const memory = __libc_malloc(size);
    if (!memory && size > 0)
        OutOfMemory::Note();
    return memory;
}

extern "C" void *calloc(size_t count, size_t size) noexcept
{
    void *const memory = __libc_calloc(count, size);
    if (!memory && count > 0 && size > 0)
        OutOfMemory::Note();
    return memory;
}

extern "C" void *realloc(void *old, size_t size) noexcept
{
    void *const memory = __libc_realloc(old, size);
    // A size of 0 may free the old block and give null, which is no failure.
    if (!memory && size > 0)
        OutOfMemory::Note();
    return memory;
}

namespace OutOfMemory {

void Install(int answerDescriptor)
{
    answers = answerDescriptor;
    passOn = qInstallMessageHandler(watchMessage);
}

void Watch()
{
    // Cleared before watching is set, or a failure on another thread could meet the old mark and
    // go untold.
    told = false;
    watching = true;
}

void Unwatch()
{
    watching = false;
}

// Inside a failed allocation: nothing here allocates.
void Note()
{
    // When several threads fail at once, the exchange lets only the first one write.
    if (!watching || told.exchange(true))
        return;
    DecoderProtocol::Answer notice;
    notice.told = DecoderProtocol::Told::OutOfMemory;
    const char *bytes = reinterpret_cast<const char *>(&notice);
    size_t left = sizeof notice;
    // A write may take only part of the record, so the loop goes on with the rest.
    while (left > 0) {
        const ssize_t written = ::write(answers, bytes, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        left -= size_t(written);
    }
}

} // namespace OutOfMemory
