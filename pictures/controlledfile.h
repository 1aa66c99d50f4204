#pragma once

#include <QFile>

class DecodeControl;

// A file as a picture reader sees it: reads fail once the decode is to stop, so that a
// reader ends at its next read, and end at a bound, past which the picture's format can
// need nothing (a reader that takes the whole file then takes no more than that).
class ControlledFile final : public QFile
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlledFile)

public:
    ControlledFile(const QString &path, const DecodeControl &control);
    ~ControlledFile() override;

    // Opens for reading, unbuffered, so that every read is seen.
    bool Open();
    // The bytes that reads may reach, from the start of the file.
    void SetEnd(qint64 end) { myEnd = end; }
    // The file's size as far as reads may reach: a reader that takes the whole file makes
    // room for no more.
    qint64 size() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    const DecodeControl &myControl;
    qint64 myEnd = -1; // none
};
