// The system's registry behind the Registry interface: keys are the
// system's open keys (RegCreateKeyExW and friends), so every call sees the
// registry as it is then.

#include "zelplatform/registry.h"

#include "../common/registry_tree.h"
#include "wide_text.h"

#include <windows.h>

#include <cstring>

namespace zelplatform {

namespace {

HKEY rootKey(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::kClassesRoot:
        return HKEY_CLASSES_ROOT;
    case RegistryRoot::kCurrentUser:
        return HKEY_CURRENT_USER;
    case RegistryRoot::kLocalMachine:
        return HKEY_LOCAL_MACHINE;
    case RegistryRoot::kUsers:
        return HKEY_USERS;
    case RegistryRoot::kCurrentConfig:
        return HKEY_CURRENT_CONFIG;
    }
    return nullptr;
}

REGSAM samOf(std::uint32_t rights) {
    REGSAM sam = 0;
    if (rights & kRegistryRead)
        sam |= KEY_READ;
    if (rights & kRegistryWrite)
        sam |= KEY_WRITE;
    return sam ? sam : KEY_READ;
}

// What a failed call leaves for lastError(), shared by a registry and its keys.
struct ErrorText {
    std::string text;
};

RegistryStatus statusOf(LONG error, ErrorText& last, const char* what) {
    switch (error) {
    case ERROR_SUCCESS:
        return RegistryStatus::kOk;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_KEY_DELETED:
        return RegistryStatus::kNotFound;
    case ERROR_ACCESS_DENIED:
        return RegistryStatus::kAccessDenied;
    default:
        last.text = std::string(what) + " failed with system error " + std::to_string(error);
        return RegistryStatus::kFailed;
    }
}

bool validPath(const std::u16string& path) {
    std::vector<std::u16string> parts;
    return path.empty() || splitRegistryPath(path, &parts);
}

bool validValueName(const std::u16string& name) {
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

class SystemKey : public RegistryKey {
public:
    SystemKey(HKEY key, std::uint32_t rights, std::shared_ptr<ErrorText> last)
        : key_(key), rights_(rights), last_(std::move(last)) {}
    ~SystemKey() override { RegCloseKey(key_); }
    SystemKey(const SystemKey&) = delete;
    SystemKey& operator=(const SystemKey&) = delete;

    RegistryStatus getString(const std::u16string& name, std::u16string* value) const override {
        RegistryValue v;
        const RegistryStatus status = query(name, &v);
        if (status != RegistryStatus::kOk)
            return status;
        if (v.type != RegistryValue::Type::kString)
            return RegistryStatus::kWrongType;
        if (value)
            *value = v.text;
        return RegistryStatus::kOk;
    }
    RegistryStatus getDword(const std::u16string& name, std::uint32_t* value) const override {
        RegistryValue v;
        const RegistryStatus status = query(name, &v);
        if (status != RegistryStatus::kOk)
            return status;
        if (v.type != RegistryValue::Type::kDword)
            return RegistryStatus::kWrongType;
        if (value)
            *value = v.number;
        return RegistryStatus::kOk;
    }
    RegistryStatus setString(const std::u16string& name, const std::u16string& value) override {
        if (!(rights_ & kRegistryWrite))
            return RegistryStatus::kAccessDenied;
        if (!validValueName(name))
            return RegistryStatus::kInvalidName;
        const std::wstring wideName = wideOf(name), wideValue = wideOf(value);
        return statusOf(RegSetValueExW(key_, wideName.empty() ? nullptr : wideName.c_str(), 0, REG_SZ,
                                       reinterpret_cast<const BYTE*>(wideValue.c_str()),
                                       DWORD((wideValue.size() + 1) * sizeof(wchar_t))),
                        *last_, "RegSetValueExW");
    }
    RegistryStatus setDword(const std::u16string& name, std::uint32_t value) override {
        if (!(rights_ & kRegistryWrite))
            return RegistryStatus::kAccessDenied;
        if (!validValueName(name))
            return RegistryStatus::kInvalidName;
        const std::wstring wideName = wideOf(name);
        const DWORD number = value;
        return statusOf(RegSetValueExW(key_, wideName.empty() ? nullptr : wideName.c_str(), 0, REG_DWORD,
                                       reinterpret_cast<const BYTE*>(&number), sizeof number),
                        *last_, "RegSetValueExW");
    }
    RegistryStatus deleteValue(const std::u16string& name) override {
        if (!(rights_ & kRegistryWrite))
            return RegistryStatus::kAccessDenied;
        const std::wstring wideName = wideOf(name);
        return statusOf(RegDeleteValueW(key_, wideName.empty() ? nullptr : wideName.c_str()), *last_,
                        "RegDeleteValueW");
    }
    RegistryStatus subkeyNames(std::vector<std::u16string>* names) const override {
        if (!(rights_ & kRegistryRead))
            return RegistryStatus::kAccessDenied;
        std::vector<std::u16string> found;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];  // the longest key name the system allows, and its end
            DWORD length = 256;
            const LONG error = RegEnumKeyExW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_NO_MORE_ITEMS)
                break;
            if (error != ERROR_SUCCESS)
                return statusOf(error, *last_, "RegEnumKeyExW");
            found.push_back(utf16Of(std::wstring_view(name, length)));
        }
        if (names)
            *names = std::move(found);
        return RegistryStatus::kOk;
    }
    RegistryStatus values(std::vector<RegistryValue>* values) const override {
        if (!(rights_ & kRegistryRead))
            return RegistryStatus::kAccessDenied;
        std::vector<RegistryValue> found;
        for (DWORD index = 0;; ++index) {
            wchar_t name[16384];  // the longest value name the system allows, and its end
            DWORD length = 16384;
            const LONG error = RegEnumValueW(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (error == ERROR_NO_MORE_ITEMS)
                break;
            if (error != ERROR_SUCCESS)
                return statusOf(error, *last_, "RegEnumValueW");
            RegistryValue v;
            // Values of other types than ours are passed over.
            if (query(utf16Of(std::wstring_view(name, length)), &v) == RegistryStatus::kOk)
                found.push_back(std::move(v));
        }
        if (values)
            *values = std::move(found);
        return RegistryStatus::kOk;
    }

private:
    // A string or 32-bit number value; kWrongType for one of another type.
    RegistryStatus query(const std::u16string& name, RegistryValue* out) const {
        if (!(rights_ & kRegistryRead))
            return RegistryStatus::kAccessDenied;
        const std::wstring wideName = wideOf(name);
        const wchar_t* valueName = wideName.empty() ? nullptr : wideName.c_str();
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0, size = 0;
            LONG error = RegQueryValueExW(key_, valueName, nullptr, &type, nullptr, &size);
            if (error != ERROR_SUCCESS)
                return statusOf(error, *last_, "RegQueryValueExW");
            std::vector<BYTE> data(size + sizeof(wchar_t));
            error = RegQueryValueExW(key_, valueName, nullptr, &type, data.data(), &size);
            if (error == ERROR_MORE_DATA)
                continue;  // it grew meanwhile
            if (error != ERROR_SUCCESS)
                return statusOf(error, *last_, "RegQueryValueExW");
            out->name = name;
            if (type == REG_DWORD && size == sizeof(DWORD)) {
                DWORD number;
                std::memcpy(&number, data.data(), sizeof number);
                out->type = RegistryValue::Type::kDword;
                out->number = number;
                return RegistryStatus::kOk;
            }
            if (type != REG_SZ && type != REG_EXPAND_SZ)
                return RegistryStatus::kWrongType;
            std::u16string text(size / sizeof(char16_t), u'\0');
            std::memcpy(&text[0], data.data(), text.size() * sizeof(char16_t));
            // The stored text may or may not carry its end.
            while (!text.empty() && text.back() == u'\0')
                text.pop_back();
            out->type = RegistryValue::Type::kString;
            out->text = std::move(text);
            return RegistryStatus::kOk;
        }
        return RegistryStatus::kFailed;
    }

    HKEY key_;
    std::uint32_t rights_;
    std::shared_ptr<ErrorText> last_;
};

// Copies the key with everything below it into `node`.
RegistryStatus readTree(SystemKey& key, HKEY handle, RegistryNode& node, ErrorText& last, int depth) {
    if (depth > 512)
        return RegistryStatus::kFailed;
    RegistryStatus status = key.values(&node.values);
    if (status != RegistryStatus::kOk)
        return status;
    std::vector<std::u16string> names;
    status = key.subkeyNames(&names);
    if (status != RegistryStatus::kOk)
        return status;
    for (const std::u16string& name : names) {
        HKEY child = nullptr;
        const std::wstring wide = wideOf(name);
        status = statusOf(RegOpenKeyExW(handle, wide.c_str(), 0, KEY_READ, &child), last, "RegOpenKeyExW");
        if (status == RegistryStatus::kNotFound)
            continue;  // removed meanwhile
        if (status != RegistryStatus::kOk)
            return status;
        auto shared = std::make_shared<ErrorText>();
        SystemKey childKey(child, kRegistryRead, shared);
        auto childNode = std::make_unique<RegistryNode>();
        childNode->name = name;
        status = readTree(childKey, child, *childNode, last, depth + 1);
        if (status != RegistryStatus::kOk)
            return status;
        node.children.push_back(std::move(childNode));
    }
    return RegistryStatus::kOk;
}

class SystemRegistry : public Registry {
public:
    RegistryStatus openKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                           std::unique_ptr<RegistryKey>* key) override {
        if (!validPath(path))
            return RegistryStatus::kInvalidName;
        const std::wstring wide = wideOf(path);
        HKEY handle = nullptr;
        const RegistryStatus status =
            statusOf(RegOpenKeyExW(rootKey(root), wide.c_str(), 0, samOf(rights), &handle), *last_, "RegOpenKeyExW");
        if (status != RegistryStatus::kOk)
            return status;
        key->reset(new SystemKey(handle, rights, last_));
        return RegistryStatus::kOk;
    }
    RegistryStatus createKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                             std::unique_ptr<RegistryKey>* key) override {
        if (!validPath(path))
            return RegistryStatus::kInvalidName;
        if (path.empty())
            return openKey(root, path, rights, key);
        const std::wstring wide = wideOf(path);
        HKEY handle = nullptr;
        const RegistryStatus status = statusOf(
            RegCreateKeyExW(rootKey(root), wide.c_str(), 0, nullptr, 0, samOf(rights), nullptr, &handle, nullptr),
            *last_, "RegCreateKeyExW");
        if (status != RegistryStatus::kOk)
            return status;
        key->reset(new SystemKey(handle, rights, last_));
        return RegistryStatus::kOk;
    }
    RegistryStatus deleteTree(RegistryRoot root, const std::u16string& path) override {
        if (path.empty() || !validPath(path))
            return RegistryStatus::kInvalidName;
        const std::wstring wide = wideOf(path);
        // With a subkey named, the key goes too, with everything below it.
        return statusOf(RegDeleteTreeW(rootKey(root), wide.c_str()), *last_, "RegDeleteTreeW");
    }
    RegistryStatus exportText(const RegistryRoot* root, const std::u16string& path, std::string* text) const override {
        if (!root) {
            // The whole system registry is no text to hand out.
            last_->text = "the system registry is exported one key at a time";
            return RegistryStatus::kInvalidName;
        }
        if (!validPath(path))
            return RegistryStatus::kInvalidName;
        const std::wstring wide = wideOf(path);
        HKEY handle = nullptr;
        RegistryStatus status =
            statusOf(RegOpenKeyExW(rootKey(*root), wide.c_str(), 0, KEY_READ, &handle), *last_, "RegOpenKeyExW");
        if (status != RegistryStatus::kOk)
            return status;
        SystemKey key(handle, kRegistryRead, last_);
        RegistryNode node;
        status = readTree(key, handle, node, *last_, 0);
        if (status != RegistryStatus::kOk)
            return status;
        if (text)
            *text = formatRegistryKeyText(*root, path, node);
        return RegistryStatus::kOk;
    }
    std::string lastError() const override { return last_->text; }

private:
    std::shared_ptr<ErrorText> last_ = std::make_shared<ErrorText>();
};

}  // namespace

std::unique_ptr<Registry> openSystemRegistry() { return std::make_unique<SystemRegistry>(); }

// Class registrations live in the system's own registry here; there is no
// store file of the user's.
std::string defaultRegistryStorePath() { return std::string(); }

std::unique_ptr<Registry> openRegistryStore(const std::string&) { return nullptr; }

std::unique_ptr<Registry> openUserRegistry() { return openSystemRegistry(); }

std::unique_ptr<Registry> createDesktopClassesRegistry(std::unique_ptr<Registry>) { return openSystemRegistry(); }

}  // namespace zelplatform
