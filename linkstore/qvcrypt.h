#pragma once

#include <memory>

#include <QByteArray>

class EncryptTolva;

// The link store's cipher: every stored text value passes through it. Without a cipher
// object it passes values through unchanged; that happens only when it is made so on
// purpose, never because the plug-in is missing.
class QVCrypt final
{
public:
    // Makes its own cipher object; throws PluginException when the plug-in is not loaded.
    QVCrypt();
    explicit QVCrypt(std::unique_ptr<EncryptTolva> crypt);
    ~QVCrypt();
    Q_DISABLE_COPY_MOVE(QVCrypt)

    void Init(const QByteArray &password);
    QByteArray Encode(const QByteArray &text) const;
    QByteArray Decode(const QByteArray &text) const;

private:
    std::unique_ptr<EncryptTolva> myCrypt;
};
