#pragma once

#include <QImage>
#include <QString>

#include "pictures/decoderprotocol.h"

// The decoder's side of the conversation: reads requests on one descriptor, runs Qt's image
// readers on the files they name and answers on the other, one request at a time, until the
// program closes its end. Memory and processor time are bounded from outside, by the program.
class DecoderServer final
{
    Q_DISABLE_COPY_MOVE(DecoderServer)

public:
    DecoderServer(int requests, int answers);

    // Loads every reader and starts the one thread that Qt's conversions and scaling use, so
    // that what the decoder holds at rest stays the same whatever formats it meets later.
    void Prepare();
    // Serves until the program has gone; the exit code.
    int Run();

private:
    bool serve(const DecoderProtocol::Request &request, const QString &path);
    bool probe(const DecoderProtocol::Request &request, const QString &path);
    bool read(const DecoderProtocol::Request &request, const QString &path);
    bool sendPicture(const QImage &picture, QSize made);
    // Gives back what the request took and tells the program so.
    bool rest();
    bool receive(void *data, qint64 size);
    bool send(const void *data, qint64 size);

    const int myRequests;
    const int myAnswers;
};
