#pragma once

#include <memory>

#include <QFile>
#include <QIODevice>

#include "platform/filegrowth.h"

// Reads a file while another thread writes it, as far as its FileGrowth tells: a read waits
// until the file holds what it asks for, and the device ends where the writing has ended.
// Sequential; for a decoder to follow a download as it arrives.
class GrowingFile final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GrowingFile)

public:
    GrowingFile(const QString &path, std::shared_ptr<FileGrowth> growth);
    ~GrowingFile() override;

    // Opens only for reading.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QFile myFile;
    std::shared_ptr<FileGrowth> myGrowth;
    qint64 myTaken = 0; // bytes read from the file
};
