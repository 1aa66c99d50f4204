#pragma once

/* The C interface between the program and a plug-in library. A plug-in includes this header
 * only; it links nothing of the program. It exports one function under the name
 * HARROWIN_PLUGIN_ENTRY_NAME, which the program calls once after loading the library; there
 * the plug-in registers its classes and, under their exact signature texts, their methods.
 *
 * A method's C type is agreed between the plug-in and the code that calls it; the program
 * finds it by signature text only. Every method takes the object's storage first: the
 * instance size that its class registered, zero-filled when the object is made.
 *
 * Strings are reference-counted byte strings with a text encoding. A string argument is
 * lent for the call (retain it to keep it); a string that a method returns is a reference
 * that the caller owns and must release. A string method returns NULL only when it failed. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HARROWIN_PLUGIN_API_VERSION 1u
#define HARROWIN_PLUGIN_ENTRY_NAME "HarrowinPluginMain"
#define HARROWIN_PLUGIN_EXPORT __attribute__((visibility("default")))

/* Text encodings of a string: the bytes carry no character set, or the system's own. */
#define HARROWIN_ENCODING_NONE 0xFFFFu
#define HARROWIN_ENCODING_SYSTEM 0u

typedef struct HarrowinString HarrowinString;
typedef struct HarrowinRegistrar HarrowinRegistrar;

/* The generic type under which methods are registered; callers cast it to the agreed type. */
typedef void (*HarrowinMethod)(void);

typedef struct HarrowinPluginApi
{
    uint32_t version;

    /* Registration, only while the entry point runs. Both return 0 on success. A class name
     * must be new; a signature must be new and begin with the name of a class that this
     * plug-in registered, followed by a full stop. */
    int (*registerClass)(HarrowinRegistrar *registrar, const char *name, size_t instanceSize);
    int (*registerMethod)(
        HarrowinRegistrar *registrar, const char *signature, HarrowinMethod method);

    /* Strings, for as long as the process runs. stringCreate copies the bytes (NULL when
     * out of memory); the new string has one reference. stringWritableBytes gives the bytes
     * for changing in place, and NULL unless the caller holds the only reference. */
    HarrowinString *(*stringCreate)(const void *bytes, size_t length, uint32_t encoding);
    HarrowinString *(*stringRetain)(const HarrowinString *string);
    void (*stringRelease)(const HarrowinString *string);
    const unsigned char *(*stringBytes)(const HarrowinString *string);
    unsigned char *(*stringWritableBytes)(HarrowinString *string);
    size_t (*stringLength)(const HarrowinString *string);
    uint32_t (*stringEncoding)(const HarrowinString *string);
} HarrowinPluginApi;

/* The entry point: returns 0 when the plug-in is ready. The interface stays valid for the
 * life of the process; the registrar only until the entry point returns. */
typedef int (*HarrowinPluginEntry)(const HarrowinPluginApi *api, HarrowinRegistrar *registrar);

/* What a plug-in defines under HARROWIN_PLUGIN_ENTRY_NAME; declared here so that its
 * definition has to match the type above. */
HARROWIN_PLUGIN_EXPORT int HarrowinPluginMain(
    const HarrowinPluginApi *api, HarrowinRegistrar *registrar);

#ifdef __cplusplus
}
#endif
