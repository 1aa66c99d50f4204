#include "platform/md5.h"

#include <QCryptographicHash>

QByteArray MD5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}
