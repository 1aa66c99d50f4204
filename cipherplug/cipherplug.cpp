// The cipher plug-in: registers the class EncryptTolva, whose objects hold a key table
// and encipher and decipher byte strings with the field cipher.
#include <cstring>

#include "cipherplug/encrypttolvaabi.h"
#include "cipherplug/fieldcipher.h"

namespace {

const HarrowinPluginApi *theApi = nullptr;

// The storage of one object; a new object's is zero-filled, which is the all-zero table.
struct EncryptData
{
    fieldcipher::KeyTable S;
};

EncryptData &dataOf(void *self)
{
    return *static_cast<EncryptData *>(self);
}

const EncryptData &dataOf(const void *self)
{
    return *static_cast<const EncryptData *>(self);
}

void CreateEncodingHash(void *self, const HarrowinString *password)
{
    const std::size_t length = theApi->stringLength(password);
    if (length == 0)
        return; // an empty password leaves the table as it is
    fieldcipher::KeyWords key
        = fieldcipher::hashPassword({ theApi->stringBytes(password), length });
    fieldcipher::expandKey(dataOf(self).S, key);
}

// A copy of the data, its whole blocks transformed in place: one allocation per call.
template <void (*transform)(std::span<const std::uint32_t>, std::span<std::uint8_t>)>
HarrowinString *code(const void *self, const HarrowinString *data)
{
    const std::size_t length = theApi->stringLength(data);
    HarrowinString *result = theApi->stringCreate(
        length == 0 ? nullptr : theApi->stringBytes(data), length, HARROWIN_ENCODING_NONE);
    if (result == nullptr || length < fieldcipher::blockSize)
        return result;
    unsigned char *bytes = theApi->stringWritableBytes(result);
    if (bytes == nullptr) {
        theApi->stringRelease(result);
        return nullptr;
    }
    transform(dataOf(self).S, { bytes, length });
    return result;
}

HarrowinString *getkey(const void *self)
{
    const fieldcipher::KeyTable &table = dataOf(self).S;
    unsigned char bytes[sizeof table];
    std::memcpy(bytes, table.data(), sizeof table); // the machine's byte order
    return theApi->stringCreate(bytes, sizeof bytes, HARROWIN_ENCODING_SYSTEM);
}

void Close(void *) { }

// Registered under the generic type; the explicit type makes each function match the type
// that the program casts it back to.
template <typename Function> HarrowinMethod generic(Function function)
{
    return reinterpret_cast<HarrowinMethod>(function);
}

struct Method
{
    const char *signature;
    HarrowinMethod function;
};

const Method methods[] = {
    { ENCRYPT_TOLVA_INIT, generic<EncryptTolvaInit>(CreateEncodingHash) },
    { ENCRYPT_TOLVA_ENCODE, generic<EncryptTolvaCode>(code<fieldcipher::encipher>) },
    { ENCRYPT_TOLVA_DECODE, generic<EncryptTolvaCode>(code<fieldcipher::decipher>) },
    { ENCRYPT_TOLVA_KEY, generic<EncryptTolvaKey>(getkey) },
    { ENCRYPT_TOLVA_CLOSE, generic<EncryptTolvaClose>(Close) },
};

} // namespace

int HarrowinPluginMain(const HarrowinPluginApi *api, HarrowinRegistrar *registrar)
{
    if (api == nullptr || api->version < HARROWIN_PLUGIN_API_VERSION)
        return 1;
    theApi = api;
    if (api->registerClass(registrar, ENCRYPT_TOLVA_CLASS, sizeof(EncryptData)) != 0)
        return 1;
    for (const Method &method : methods) {
        if (api->registerMethod(registrar, method.signature, method.function) != 0)
            return 1;
    }
    return 0;
}
