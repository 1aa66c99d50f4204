#pragma once

#include <QBuffer>

// A page's body in memory, at most a given number of bytes of it. A write that would pass
// the limit takes only the bytes up to it and reports the rest as refused, which ends the
// fetch; what arrived up to the limit stays readable.
class PageBuffer final : public QBuffer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageBuffer)

public:
    explicit PageBuffer(qint64 limit);

    // The limit was reached and bytes beyond it were refused.
    bool IsFull() const { return myFull; }

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    const qint64 myLimit;
    bool myFull = false;
};
