#pragma once

#include <QFile>

// The file as the decoder's reader sees it: it ends at a bound past which the picture's
// format needs nothing, so that a reader that takes the whole file takes no more.
class ReaderFile final : public QFile
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReaderFile)

public:
    // An end below 0 is none.
    ReaderFile(const QString &path, qint64 end);
    ~ReaderFile() override;

    // Opens for reading, unbuffered, so that no read passes the end.
    bool Open();
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    const qint64 myEnd;
};
