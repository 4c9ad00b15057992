#ifndef SHELLEXT_ZEL_SHELL_EXT_H
#define SHELLEXT_ZEL_SHELL_EXT_H

/* What a host needs to create the component: its class identifier, its
   primary interface's identifier and the module's entry points. Usable
   from C. */

#include "zelplatform/com.h"

#define ZEL_CLSID_ZELSHELLEXT_INIT \
    {0x3B7E90A2, 0x51D4, 0x4C6B, {0xA9, 0xE3, 0x2F, 0x08, 0xD6, 0x1C, 0x47, 0xB5}}
#define ZEL_IID_IZELSHELLEXT_INIT \
    {0xE8F3A5D2, 0x6C41, 0x49B7, {0xA0, 0xD8, 0x3B, 0x5E, 0x92, 0xC7, 0x1F, 0x64}}

/* The module's file name, found beside the tools' libraries. */
#define ZEL_SHELL_MODULE_NAME "ZELShellExtension.so"

#ifdef __cplusplus
extern "C" {
#endif

/* The module's exported entry points, as a host looks them up. */
typedef HRESULT (*DllGetClassObjectFunction)(REFCLSID classId, REFIID riid, void** object);
typedef HRESULT (*DllCanUnloadNowFunction)(void);
typedef HRESULT (*DllRegisterServerFunction)(void);
typedef HRESULT (*DllUnregisterServerFunction)(void);

#ifdef __cplusplus
}

inline constexpr CLSID CLSID_ZELShellExt = ZEL_CLSID_ZELSHELLEXT_INIT;
inline constexpr IID IID_IZELShellExt = ZEL_IID_IZELSHELLEXT_INIT;
#endif

#endif
