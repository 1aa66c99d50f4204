#include "platform/collection.h"

#include "platform/exceptions.h"

void Collection::check(qsizetype position) const
{
    if (position < 1 || position > myItems.size())
        throw OutOfBoundsException(QStringLiteral("Collection position out of bounds"));
}

Value Collection::Item(qsizetype position) const
{
    check(position);
    return myItems.at(position - 1);
}

void Collection::Remove(qsizetype position)
{
    check(position);
    myItems.removeAt(position - 1);
}
