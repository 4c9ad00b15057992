#pragma once

// A hierarchical store of named values, shaped like the Windows registry:
// a few fixed roots, keys named by backslash-separated paths (compared
// without regard to ASCII case), and in each key named string and 32-bit
// number values; the value with the empty name is the key's default
// value. On this platform it is one file per user in the registry
// editor's export syntax; the Windows backend will call the registry.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

enum class RegistryRoot {
    kClassesRoot,    // "HKEY_CLASSES_ROOT"
    kCurrentUser,    // "HKEY_CURRENT_USER"
    kLocalMachine,   // "HKEY_LOCAL_MACHINE"
    kUsers,          // "HKEY_USERS"
    kCurrentConfig,  // "HKEY_CURRENT_CONFIG"
};

// Access rights asked for when a key is opened.
enum RegistryRights : std::uint32_t {
    kRegistryRead = 0x1,
    kRegistryWrite = 0x2,
    kRegistryReadWrite = 0x3,
};

enum class RegistryStatus {
    kOk,
    kNotFound,      // no such key or value
    kAccessDenied,  // the key was not opened with the right needed
    kWrongType,     // the value exists with the other type
    kInvalidName,   // an empty path component, or a control character in a name
    kDamaged,       // the store cannot be read; it is left as it is
    kFailed,        // the system failed (I/O, lock); see the registry's lastError()
};

const char* registryStatusText(RegistryStatus status);

// "HKEY_CLASSES_ROOT" and so on; parseRegistryRoot answers false for
// anything else.
const char* registryRootName(RegistryRoot root);
bool parseRegistryRoot(const std::string& name, RegistryRoot* root);

struct RegistryValue {
    enum class Type { kString, kDword };
    std::u16string name;  // empty: the default value
    Type type = Type::kString;
    std::u16string text;
    std::uint32_t number = 0;
};

// An open key. It names a place, not a snapshot: every call sees the store
// as it is then, and a key deleted meanwhile answers kNotFound.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    virtual RegistryStatus getString(const std::u16string& name, std::u16string* value) const = 0;
    virtual RegistryStatus getDword(const std::u16string& name, std::uint32_t* value) const = 0;
    virtual RegistryStatus setString(const std::u16string& name, const std::u16string& value) = 0;
    virtual RegistryStatus setDword(const std::u16string& name, std::uint32_t value) = 0;
    virtual RegistryStatus deleteValue(const std::u16string& name) = 0;
    // Names of the direct subkeys and the values, in the store's order.
    virtual RegistryStatus subkeyNames(std::vector<std::u16string>* names) const = 0;
    virtual RegistryStatus values(std::vector<RegistryValue>* values) const = 0;
};

class Registry {
public:
    virtual ~Registry() = default;

    // Opens an existing key; an empty path is the root itself.
    virtual RegistryStatus openKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                                   std::unique_ptr<RegistryKey>* key) = 0;
    // Opens a key, creating it and every missing key above it.
    virtual RegistryStatus createKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                                     std::unique_ptr<RegistryKey>* key) = 0;
    // Removes a key with everything below it; kNotFound when it is absent.
    // A root cannot be removed (kInvalidName).
    virtual RegistryStatus deleteTree(RegistryRoot root, const std::u16string& path) = 0;
    // The text of the store (registry editor export syntax) of one key and
    // all below it, or of everything when `path` is empty and no root is
    // given.
    virtual RegistryStatus exportText(const RegistryRoot* root, const std::u16string& path,
                                      std::string* text) const = 0;
    // What went wrong last, for a message.
    virtual std::string lastError() const = 0;
};

// The store of the current user: $XDG_CONFIG_HOME/zel/registry.reg, or
// ~/.config/zel/registry.reg. Empty when neither can be found.
std::string defaultRegistryStorePath();

// The store in the file `path`, created on the first write. Every change
// takes an exclusive lock on "PATH.lock", reads the file again, and
// replaces it atomically; a file that does not parse is reported as
// kDamaged and never overwritten.
std::unique_ptr<Registry> openRegistryStore(const std::string& path);

// The registry this user's settings go to: the store above on POSIX (null
// when it has no path), the system's registry on Windows.
std::unique_ptr<Registry> openUserRegistry();

// A store in memory, for tests and as a scratch copy.
std::unique_ptr<Registry> createMemoryRegistry();

// HKEY_CLASSES_ROOT as the desktop answers it: the store first, and for an
// extension key (".txt") the store lacks, shared-mime-info: the extension's
// default value is its MIME type, and "TYPE\shell\print" exists when CUPS
// converts that type for printing. Read-only for what comes from the
// desktop; everything else goes to `store`, which it owns.
std::unique_ptr<Registry> createDesktopClassesRegistry(std::unique_ptr<Registry> store);

// The Windows backend: the system's own registry. There the classes
// registry above is this one, and there is no store file
// (defaultRegistryStorePath is empty, openRegistryStore answers nullptr).
std::unique_ptr<Registry> openSystemRegistry();

}  // namespace zelplatform
