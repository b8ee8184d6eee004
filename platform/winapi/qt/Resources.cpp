#include "Resources.h"

#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <string_view>

// One row of the table cmake/PrynResources.cmake assembles. The layout is shared with
// that generator: change both together.
struct TResourceEntry {
  const char* name;    // upper case text, or null when the name is the number nameId
  const BYTE* data;    // first byte, in the executable's read-only data
  std::uint64_t size;  // bytes
  std::uint32_t type;  // RT_* number
  std::uint16_t nameId;
  std::uint16_t language;
};
static_assert(sizeof(void*) == 8 && sizeof(TResourceEntry) == 32 && std::endian::native == std::endian::little,
              "the assembled resource table is laid out for 64-bit little-endian targets");

struct TResourceTable {
  std::uint64_t count;
  const TResourceEntry* entries;
};

// Defined by the assembled table when the executable links one. The weak reference
// lets every other executable link too: it then reads as null and finds nothing. Its
// name is the assembled table's.
extern "C" const TResourceTable pryn_resources __attribute__((weak));  // NOLINT(readability-identifier-naming)

// The running program's module; it only identifies the program to the lookups.
struct TModule {};

namespace {

TModule g_program;

const TResourceTable* ProgramResources() { return &pryn_resources; }

// A resource name or type as asked: a number, or upper-cased text.
struct TResourceKey {
  bool numeric = false;
  std::uint32_t id = 0;
  std::string_view text;
};

// Reads a name or type; text "#123" means the number 123, as the window system has it.
TResourceKey KeyOf(LPCSTR nameOrType) {
  TResourceKey key;
  if (IS_INTRESOURCE(nameOrType)) {
    key.numeric = true;
    key.id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(nameOrType));
    return key;
  }
  key.text = nameOrType;
  if (key.text.size() > 1 && key.text.size() <= 6 && key.text[0] == '#') {
    std::uint32_t id = 0;
    for (char c : key.text.substr(1)) {
      if (c < '0' || c > '9') return key;
      id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (id <= 0xFFFF) {
      key.numeric = true;
      key.id = id;
    }
  }
  return key;
}

bool SameText(std::string_view asked, const char* stored) {
  std::size_t i = 0;
  for (; i < asked.size(); ++i) {
    if (stored[i] == '\0' || std::toupper(static_cast<unsigned char>(asked[i])) != stored[i]) return false;
  }
  return stored[i] == '\0';
}

bool NameMatches(const TResourceEntry& entry, const TResourceKey& name) {
  if (name.numeric) return entry.name == nullptr && entry.nameId == name.id;
  return entry.name != nullptr && SameText(name.text, entry.name);
}

// Resource types are numbers only in this module.
bool TypeMatches(const TResourceEntry& entry, const TResourceKey& type) {
  return type.numeric && entry.type == type.id;
}

HRSRC Find(HINSTANCE module, LPCSTR type, LPCSTR name, int language) {
  const TResourceTable* table = ProgramResources();
  if ((module != nullptr && module != &g_program) || table == nullptr || name == nullptr || type == nullptr) {
    return nullptr;
  }
  const TResourceKey nameKey = KeyOf(name);
  const TResourceKey typeKey = KeyOf(type);
  for (std::uint64_t i = 0; i < table->count; ++i) {
    const TResourceEntry& entry = table->entries[i];
    if (TypeMatches(entry, typeKey) && NameMatches(entry, nameKey) && (language < 0 || entry.language == language)) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

HINSTANCE HInstance = &g_program;

HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) { return Find(module, type, name, -1); }

HRSRC FindResourceEx(HINSTANCE module, LPCSTR type, LPCSTR name, WORD language) {
  return Find(module, type, name, language);
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) { return resource ? static_cast<DWORD>(resource->size) : 0; }

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) { return resource ? resource->data : nullptr; }

const void* LockResource(HGLOBAL loaded) { return loaded; }

bool InProgramResource(const void* begin, std::size_t bytes) {
  const TResourceTable* table = ProgramResources();
  if (!table || !begin) return false;
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  for (std::uint64_t i = 0; i < table->count; ++i) {
    const TResourceEntry& entry = table->entries[i];
    const auto low = reinterpret_cast<std::uintptr_t>(entry.data);
    if (start >= low && start - low <= entry.size && bytes <= entry.size - (start - low)) return true;
  }
  return false;
}
