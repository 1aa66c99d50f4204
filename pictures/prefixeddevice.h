#pragma once

#include <QByteArray>
#include <QIODevice>

// Bytes already taken from a device, then the rest of it: for reading a file again from its
// start when its device cannot go back.
class PrefixedDevice final : public QIODevice
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrefixedDevice)

public:
    PrefixedDevice(QByteArray taken, QIODevice &rest);
    ~PrefixedDevice() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray myTaken;
    qint64 myTakenRead = 0;
    QIODevice &myRest;
};
