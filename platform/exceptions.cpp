#include "platform/exceptions.h"

RuntimeException::RuntimeException(QString message, int errorNumber)
    : myMessage(std::move(message)), myErrorNumber(errorNumber), myWhat(myMessage.toUtf8())
{
}

RuntimeException::~RuntimeException() = default;

const char *RuntimeException::what() const noexcept
{
    return myWhat.constData();
}
