#include "linkstore/qvcrypt.h"

#include "linkstore/encrypttolva.h"

QVCrypt::QVCrypt()
    : QVCrypt(std::make_unique<EncryptTolva>())
{ }

QVCrypt::QVCrypt(std::unique_ptr<EncryptTolva> crypt)
    : myCrypt(std::move(crypt))
{ }

QVCrypt::~QVCrypt() = default;

void QVCrypt::Init(const QByteArray &password)
{
    if (myCrypt)
        myCrypt->Init(password);
}

QByteArray QVCrypt::Encode(const QByteArray &text) const
{
    return myCrypt ? myCrypt->Encode(text) : text;
}

QByteArray QVCrypt::Decode(const QByteArray &text) const
{
    return myCrypt ? myCrypt->Decode(text) : text;
}
