#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QUrl>

#include "platform/httpresult.h"

class FileGrowth;
class HttpBodyPipe;
class HttpFileTransfer;

// Every HTTP request of the program, on one network thread of its own that receives every
// answer (DownloadMachinery holds the program's ones). A body goes into a file as it arrives,
// into the result, over to a device of another thread, or nowhere. Transfers come from any
// thread; each one's future completes on the network thread, exactly once, so a caller can
// chain more background work onto it before any other thread hears of the outcome.
// Connections stay open between transfers to the same server, whichever socket made them.
//
// The rules are HTTPSocket's (platform/httpsocket.h): no redirect followed, nothing decoded,
// an answer encoded unasked is a ProtocolFailure, a body cut short a failure, at most
// maxBodyBytes taken, head and trailers and every line bounded (HttpAnswerRules), and an
// inactivity time-out in seconds. Certificates are verified.
class HttpFileTransfers final
{
    Q_DISABLE_COPY_MOVE(HttpFileTransfers)

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    enum class Method { Get, Head, Post };
    // Where the body of the answer goes; wherever it goes, it counts against maxBodyBytes.
    enum class Body {
        IntoFile, // written into fileDescriptor on the network thread
        IntoResult, // kept in the result
        IntoPipe, // handed over to the pipe's thread
        Nowhere, // counted only
    };

    struct Request
    {
        QUrl url; // http or https, checked by the caller
        Headers headers; // all that goes out besides the host
        Method method = Method::Get;
        QByteArray form; // what a POST sends, url-encoded
        Body body = Body::IntoFile;
        int fileDescriptor = -1; // open for writing; the transfer takes it and closes it
        std::shared_ptr<HttpBodyPipe> pipe;
        int timeoutSeconds = 0; // 0: none
        qint64 maxBodyBytes = 0;
        quint64 owner = 0; // whose cancel ends it
        std::shared_ptr<FileGrowth> growth; // when set, told of each piece written and of the end
        int lowSpeedSeconds = 0; // fails after this long below 1 KB a second; 0: never
    };

    HttpFileTransfers();
    ~HttpFileTransfers();

    // A number that no other owner has.
    static quint64 newOwner();

    QFuture<HttpResult> start(Request request);
    // Ends every transfer of the owner that started before this call, with Aborted; their
    // files get nothing more. Returns at once.
    void cancel(quint64 owner);
    // Ends every transfer with Aborted and waits for the network thread to end; a transfer
    // started afterwards completes with Aborted at once.
    void Stop();

private:
    // What other threads hand the network thread, in the order they called.
    struct Command
    {
        std::unique_ptr<HttpFileTransfer> transfer; // to start; else a cancel
        quint64 cancelledOwner = 0;
    };

    void post(Command command);
    void run();
    bool takeCommands();
    void add(std::unique_ptr<HttpFileTransfer> transfer);
    void cancelOwned(quint64 owner);
    void collectFinished();
    void endIdleTransfers();
    void endAll();

    void *myMulti; // the CURLM handle, used on the network thread only after construction
    std::mutex myLock; // guards myCommands and myStopping
    std::vector<Command> myCommands;
    bool myStopping = false;
    std::vector<std::unique_ptr<HttpFileTransfer>> myTransfers; // network thread only
    std::thread myThread;
};
