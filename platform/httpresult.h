#pragma once

#include <QByteArray>
#include <QString>

#include "platform/httpheaders.h"

// Why an HTTP request failed. The numbers are part of the interface: callers show them and
// compare with them.
enum class HttpError : int {
    None = 0, // an answer arrived whole, whatever its HTTP status
    TimedOut = -1, // nothing arrived for the whole time-out
    Aborted = 100, // Close was called, or the socket was destroyed, while the request ran
    UnsupportedUrl = 101, // not an http or https link with a host; nothing was sent
    ConnectionClosed = 102, // the server closed the connection before its answer was whole
    ConnectionRefused = 103,
    HostNotFound = 104,
    SecureChannelFailed = 105, // TLS handshake or certificate failure
    WriteFailed = 106, // the device for the body refused the bytes, or went away
    ProtocolFailure = 107, // the answer was not valid HTTP, or came encoded unasked
    NetworkFailure = 108, // any other failure of the network
    TooLarge = 109, // the body passed the most that the caller takes of it
};

// The outcome of one request; it is complete once its task has finished.
struct HttpResult
{
    HttpError error = HttpError::None;
    int status = 0; // the HTTP status code; 0 when no answer arrived
    HttpHeaders headers;
    QByteArray body; // kept only by requests that do not write into a device
    QString message; // why the request failed; empty on success
    // A form went out whole: after a failure with no answer, the server may have taken it.
    bool formSent = false;

    bool ok() const { return error == HttpError::None; }
    int errorNumber() const { return static_cast<int>(error); }
};
