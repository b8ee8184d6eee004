// The executable's own resources, looked up by type and name.
//
// Implements: HInstance's definition (the one module; ModuleHandle.h declares it),
// LPCSTR names and MAKEINTRESOURCE / IS_INTRESOURCE for numeric ones ("#123" also
// means 123), the resource types the program embeds (RT_ICON, RT_RCDATA, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST),
// FindResource, FindResourceEx (one language exactly), SizeofResource, LoadResource
// and LockResource. The resources are the table that cmake/PrynResources.cmake links
// into the executable; a program linked without one simply has no resources.
// Leaves out: other modules (LoadLibrary), string-named resource types, language
// fallback, enumeration, and updating resources. Icons are stored as the image file
// the script names, not as the window system's icon directory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ModuleHandle.h"
#include "WinTypes.h"

using LPCSTR = const char*;

// One resource of the module; the handle stays valid while the program runs.
struct TResourceEntry;
using HRSRC = const TResourceEntry*;

// A loaded resource: here simply the address of its bytes.
using HGLOBAL = const void*;

// Makes a resource name or type from a number (1 to 65535).
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }

// Whether a name or type is a number made by MAKEINTRESOURCE rather than text.
inline bool IS_INTRESOURCE(LPCSTR nameOrType) { return (reinterpret_cast<std::uintptr_t>(nameOrType) >> 16) == 0; }

#define RT_ICON MAKEINTRESOURCE(3)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)
#define RT_MANIFEST MAKEINTRESOURCE(24)

// Finds the resource of the given name and type in any language; null when absent.
// Text names compare without regard to case. A null module means the program's own.
HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type);

// Finds the resource of the given type, name and language exactly (note the order:
// type before name, as the window system has it); null when absent.
HRSRC FindResourceEx(HINSTANCE module, LPCSTR type, LPCSTR name, WORD language);

// The resource's size in bytes; 0 for a null handle.
DWORD SizeofResource(HINSTANCE module, HRSRC resource);

// Makes the resource's bytes available; they stay in place for the program's lifetime.
HGLOBAL LoadResource(HINSTANCE module, HRSRC resource);

// The address of a loaded resource's first byte; the bytes are read-only.
const void* LockResource(HGLOBAL loaded);

// Whether the `bytes` bytes at `begin` lie wholly inside the bytes of one of the
// program's own resources (for the stand-in's own use; the window system has no such call).
bool InProgramResource(const void* begin, std::size_t bytes);
