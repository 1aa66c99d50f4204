#pragma once

/* The class EncryptTolva of the cipher plug-in as the program calls it: its signature texts
 * and the C type of each method. Both sides include this header; it links nothing. */

#include "platform/pluginapi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ENCRYPT_TOLVA_CLASS "EncryptTolva"
#define ENCRYPT_TOLVA_INIT "EncryptTolva.Init(password as string)"
#define ENCRYPT_TOLVA_ENCODE "EncryptTolva.Encode(data as string) as string"
#define ENCRYPT_TOLVA_DECODE "EncryptTolva.Decode(data as string) as string"
#define ENCRYPT_TOLVA_KEY "EncryptTolva.Key as string"
#define ENCRYPT_TOLVA_CLOSE "EncryptTolva.Close"

typedef void (*EncryptTolvaInit)(void *self, const HarrowinString *password);
/* Encode and Decode: a new string of the argument's length, with no text encoding. */
typedef HarrowinString *(*EncryptTolvaCode)(const void *self, const HarrowinString *data);
/* The 128 bytes of the key table, its words in the machine's byte order. */
typedef HarrowinString *(*EncryptTolvaKey)(const void *self);
typedef void (*EncryptTolvaClose)(void *self);

#ifdef __cplusplus
}
#endif
