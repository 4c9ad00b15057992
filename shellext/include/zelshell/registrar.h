#pragma once

// Registration of the component: the keys and values of its registration
// script written to or removed from HKEY_CLASSES_ROOT. Values such as the
// module's path are filled in as data after the script is parsed; nothing
// is ever spliced into its text.

#include "zelplatform/com.h"
#include "zelplatform/registry.h"

#include <string>
#include <vector>

namespace ZELShell {

struct RegistrarValue {
    std::u16string name;  // empty: the default value
    std::u16string text;  // a literal, or the variable's name when `variable`
    bool variable = false;
};

struct RegistrarKey {
    enum class Mode { kKeep, kRemove, kReplace };
    Mode mode = Mode::kKeep;
    std::u16string path;
    std::vector<RegistrarValue> values;
};

// The script compiled into the module (shellext/module/registration.txt).
const char* RegistrationScript();

// Parses a script; false with "line N: ..." in `error` on any fault.
bool ParseRegistrationScript(const std::string& script, std::vector<RegistrarKey>* keys, std::string* error);

struct RegistrarVariables {
    std::u16string module;     // %MODULE%: the module's absolute path
    std::u16string moduleDir;  // %MODULEDIR%: its folder
};

// Writes every key in order (a replaced key is removed whole first).
// S_OK, or E_FAIL with the reason in `error` at the first failure.
HRESULT RegisterFromScript(const std::vector<RegistrarKey>& keys, const RegistrarVariables& variables,
                           zelplatform::Registry& registry, std::string* error = nullptr);
// Removes the removed and replaced keys, last first; keys already gone
// are no failure, kept keys stay.
HRESULT UnregisterFromScript(const std::vector<RegistrarKey>& keys, zelplatform::Registry& registry,
                             std::string* error = nullptr);

// The component's own registration, from RegistrationScript(), for the
// module at `modulePath`.
HRESULT RegisterComponent(zelplatform::Registry& registry, const std::u16string& modulePath,
                          std::string* error = nullptr);
HRESULT UnregisterComponent(zelplatform::Registry& registry, std::string* error = nullptr);

}  // namespace ZELShell
