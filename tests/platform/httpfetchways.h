#pragma once

#include <ostream>
#include <string>

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform/httpsocket.h"

namespace httptest {

// The ways a socket GETs a body; the same answer must give the same result by each. All three
// are received on a network thread; they differ in where the body goes.
enum class FetchWay {
    IntoResult, // get: the body kept in the result
    IntoDevice, // getInto: the body handed over and written on the calling thread
    IntoFile, // getIntoFile: the body written on the network thread
};

inline std::string wayName(FetchWay way)
{
    switch (way) {
    case FetchWay::IntoResult:
        return "IntoResult";
    case FetchWay::IntoDevice:
        return "IntoDevice";
    case FetchWay::IntoFile:
        return "IntoFile";
    }
    return "?";
}

inline void PrintTo(FetchWay way, std::ostream *os)
{
    *os << wayName(way);
}

struct Fetched
{
    HttpResult result;
    QByteArray body; // what the result or the file got
};

// One GET by the way, into a temporary file where the way takes one. It completes at once
// when the request does.
inline QCoro::Task<Fetched> fetchBy(
    FetchWay way, HTTPSocket &socket, QUrl url, int timeoutSeconds, qint64 maxBodyBytes)
{
    if (way == FetchWay::IntoResult) {
        HttpResult result = co_await socket.get(url, timeoutSeconds, maxBodyBytes);
        const QByteArray body = result.body;
        co_return Fetched { std::move(result), body };
    }
    QTemporaryFile file;
    file.open();
    HttpResult result;
    if (way == FetchWay::IntoDevice)
        result = co_await socket.getInto(url, &file, timeoutSeconds, maxBodyBytes);
    else
        result = co_await socket.getIntoFile(url, file, timeoutSeconds, maxBodyBytes);
    // What getInto left in the file's buffer goes out as the file closes; the network thread
    // writes through a descriptor of its own. Either way, the disk holds the body.
    file.close();
    QFile written(file.fileName());
    written.open(QIODevice::ReadOnly);
    co_return Fetched { std::move(result), written.readAll() };
}

} // namespace httptest
