#pragma once

#include <exception>

#include <QByteArray>
#include <QString>

// The exception classes of the system. Code tells them apart by type (dynamic_cast), in
// a fixed order, so every kind derives from RuntimeException, some from another kind.
class RuntimeException : public std::exception
{
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0);
    ~RuntimeException() override;

    const QString &Message() const { return myMessage; }
    int ErrorNumber() const { return myErrorNumber; }
    const char *what() const noexcept override;

private:
    QString myMessage;
    int myErrorNumber;
    QByteArray myWhat;
};

#define HARROWIN_EXCEPTION(Name, Base)                                                         \
    class Name : public Base                                                                   \
    {                                                                                          \
    public:                                                                                    \
        using Base::Base;                                                                      \
    }

HARROWIN_EXCEPTION(NilObjectException, RuntimeException);
HARROWIN_EXCEPTION(IllegalCastException, RuntimeException);
HARROWIN_EXCEPTION(KeyNotFoundException, RuntimeException);
HARROWIN_EXCEPTION(OutOfMemoryException, RuntimeException);
HARROWIN_EXCEPTION(OutOfBoundsException, RuntimeException);
HARROWIN_EXCEPTION(RegExException, RuntimeException);
HARROWIN_EXCEPTION(ShellNotAvailableException, RuntimeException);
HARROWIN_EXCEPTION(StackOverflowException, RuntimeException);
HARROWIN_EXCEPTION(TypeMismatchException, RuntimeException);
HARROWIN_EXCEPTION(UnsupportedFormatException, RuntimeException);
HARROWIN_EXCEPTION(InvalidParentException, RuntimeException);
HARROWIN_EXCEPTION(KeyChainException, RuntimeException);
HARROWIN_EXCEPTION(NoOpenTransportException, RuntimeException);
HARROWIN_EXCEPTION(OLEException, RuntimeException);
// A failure of the database layer, with the engine's error code and text.
HARROWIN_EXCEPTION(DatabaseException, RuntimeException);
// A plug-in library or one of its methods that could not be found.
HARROWIN_EXCEPTION(PluginException, RuntimeException);

#undef HARROWIN_EXCEPTION
