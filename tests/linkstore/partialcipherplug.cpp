// A cipher plug-in that falls short: it registers EncryptTolva with Init and an Encode that
// fails to make its result, and nothing more.
#include "cipherplug/encrypttolvaabi.h"

namespace {

void Init(void *, const HarrowinString *) { }

HarrowinString *Encode(const void *, const HarrowinString *)
{
    return nullptr;
}

} // namespace

int HarrowinPluginMain(const HarrowinPluginApi *api, HarrowinRegistrar *registrar)
{
    const EncryptTolvaInit init = Init;
    const EncryptTolvaCode encode = Encode;
    return api->registerClass(registrar, ENCRYPT_TOLVA_CLASS, 128)
        | api->registerMethod(registrar, ENCRYPT_TOLVA_INIT, reinterpret_cast<HarrowinMethod>(init))
        | api->registerMethod(
            registrar, ENCRYPT_TOLVA_ENCODE, reinterpret_cast<HarrowinMethod>(encode));
}
