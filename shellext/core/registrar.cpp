#include "zelshell/registrar.h"

#include <cstdint>

namespace ZELShell {

namespace {

using zelplatform::RegistryRoot;
using zelplatform::RegistryStatus;

// The script is ASCII; anything else is refused rather than guessed.
bool asciiToWide(const std::string& in, std::u16string* out) {
    out->clear();
    for (unsigned char c : in) {
        if (c >= 0x80 || c < 0x20)
            return false;
        out->push_back(char16_t(c));
    }
    return true;
}

std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseValueText(const std::string& text, RegistrarValue* value, std::string* why) {
    if (text.size() >= 2 && text.front() == '%' && text.back() == '%') {
        value->variable = true;
        return asciiToWide(text.substr(1, text.size() - 2), &value->text) || (*why = "bad variable", false);
    }
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
        *why = "a value is a \"quoted text\" or a %VARIABLE%";
        return false;
    }
    std::string raw;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            if (i + 2 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\')) {
                *why = "unknown escape";
                return false;
            }
            c = text[++i];
        } else if (c == '"') {
            *why = "unescaped quote in a text";
            return false;
        }
        raw += c;
    }
    return asciiToWide(raw, &value->text) || (*why = "a text must be printable ASCII", false);
}

std::u16string folderOf(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos)
        return std::u16string();
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string describe(const std::u16string& path) {
    std::string out;
    for (char16_t c : path)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

}  // namespace

bool ParseRegistrationScript(const std::string& script, std::vector<RegistrarKey>* keys, std::string* error) {
    keys->clear();
    std::size_t pos = 0;
    int line = 0;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (pos < script.size()) {
        ++line;
        std::size_t end = script.find('\n', pos);
        if (end == std::string::npos)
            end = script.size();
        const std::string s = trimmed(script.substr(pos, end - pos));
        pos = end + 1;
        if (s.empty() || s[0] == '#')
            continue;
        if (s.compare(0, 4, "key ") == 0) {
            const std::string rest = trimmed(s.substr(4));
            const std::size_t space = rest.find(' ');
            if (space == std::string::npos)
                return fail("expected 'key MODE PATH'");
            const std::string mode = rest.substr(0, space);
            RegistrarKey key;
            if (mode == "keep")
                key.mode = RegistrarKey::Mode::kKeep;
            else if (mode == "remove")
                key.mode = RegistrarKey::Mode::kRemove;
            else if (mode == "replace")
                key.mode = RegistrarKey::Mode::kReplace;
            else
                return fail("unknown mode '" + mode + "'");
            if (!asciiToWide(trimmed(rest.substr(space + 1)), &key.path) || key.path.empty())
                return fail("bad key path");
            keys->push_back(std::move(key));
            continue;
        }
        const std::size_t equals = s.find(" = ");
        if (equals == std::string::npos)
            return fail("expected 'key ...' or 'NAME = VALUE'");
        if (keys->empty())
            return fail("a value before any key");
        RegistrarValue value;
        const std::string name = trimmed(s.substr(0, equals));
        if (name != "@" && !asciiToWide(name, &value.name))
            return fail("bad value name");
        std::string why;
        if (!parseValueText(trimmed(s.substr(equals + 3)), &value, &why))
            return fail(why);
        keys->back().values.push_back(std::move(value));
    }
    return true;
}

HRESULT RegisterFromScript(const std::vector<RegistrarKey>& keys, const RegistrarVariables& variables,
                           zelplatform::Registry& registry, std::string* error) {
    auto fail = [&](const RegistrarKey& key, RegistryStatus status) {
        if (error)
            *error = "HKEY_CLASSES_ROOT\\" + describe(key.path) + ": " + zelplatform::registryStatusText(status) +
                     (status == RegistryStatus::kDamaged || status == RegistryStatus::kFailed
                          ? " (" + registry.lastError() + ")"
                          : std::string());
        return E_FAIL;
    };
    for (const RegistrarKey& key : keys) {
        if (key.mode == RegistrarKey::Mode::kReplace) {
            const RegistryStatus removed = registry.deleteTree(RegistryRoot::kClassesRoot, key.path);
            if (removed != RegistryStatus::kOk && removed != RegistryStatus::kNotFound)
                return fail(key, removed);
        }
        std::unique_ptr<zelplatform::RegistryKey> opened;
        RegistryStatus status =
            registry.createKey(RegistryRoot::kClassesRoot, key.path, zelplatform::kRegistryReadWrite, &opened);
        if (status != RegistryStatus::kOk)
            return fail(key, status);
        for (const RegistrarValue& value : key.values) {
            std::u16string text = value.text;
            if (value.variable) {
                if (value.text == u"MODULE")
                    text = variables.module;
                else if (value.text == u"MODULEDIR")
                    text = variables.moduleDir;
                else
                    return fail(key, RegistryStatus::kInvalidName);
            }
            status = opened->setString(value.name, text);
            if (status != RegistryStatus::kOk)
                return fail(key, status);
        }
    }
    return S_OK;
}

HRESULT UnregisterFromScript(const std::vector<RegistrarKey>& keys, zelplatform::Registry& registry,
                             std::string* error) {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        if (it->mode == RegistrarKey::Mode::kKeep)
            continue;
        const RegistryStatus status = registry.deleteTree(RegistryRoot::kClassesRoot, it->path);
        if (status != RegistryStatus::kOk && status != RegistryStatus::kNotFound) {
            if (error)
                *error = "HKEY_CLASSES_ROOT\\" + describe(it->path) + ": " + zelplatform::registryStatusText(status) +
                         " (" + registry.lastError() + ")";
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT RegisterComponent(zelplatform::Registry& registry, const std::u16string& modulePath, std::string* error) {
    std::vector<RegistrarKey> keys;
    if (!ParseRegistrationScript(RegistrationScript(), &keys, error))
        return E_FAIL;
    if (modulePath.empty()) {
        if (error)
            *error = "the module's path is not known";
        return E_FAIL;
    }
    return RegisterFromScript(keys, RegistrarVariables{modulePath, folderOf(modulePath)}, registry, error);
}

HRESULT UnregisterComponent(zelplatform::Registry& registry, std::string* error) {
    std::vector<RegistrarKey> keys;
    if (!ParseRegistrationScript(RegistrationScript(), &keys, error))
        return E_FAIL;
    return UnregisterFromScript(keys, registry, error);
}

}  // namespace ZELShell
