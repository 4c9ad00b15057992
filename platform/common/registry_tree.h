#pragma once

// The registry as a tree in memory, its text form (the registry editor's
// export syntax, in UTF-8), and a Registry over any place that can hand
// out the tree for reading and for changing.

#include "zelplatform/registry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

struct RegistryNode {
    std::u16string name;
    std::vector<RegistryValue> values;
    std::vector<std::unique_ptr<RegistryNode>> children;

    RegistryNode* child(const std::u16string& childName) const;
    RegistryNode& childOrNew(const std::u16string& childName);
    RegistryValue* value(const std::u16string& valueName);
    const RegistryValue* value(const std::u16string& valueName) const;
};

struct RegistryTree {
    static constexpr int kRoots = 5;
    RegistryNode roots[kRoots];
    RegistryNode& root(RegistryRoot r) { return roots[int(r)]; }
    const RegistryNode& root(RegistryRoot r) const { return roots[int(r)]; }
};

bool registryNamesEqual(const std::u16string& a, const std::u16string& b);

// Splits "A\B\C" into its components; false on an empty component or a
// control character (which the text form could not carry in a key name).
bool splitRegistryPath(const std::u16string& path, std::vector<std::u16string>* parts);

// Reads the text form. False with "line N: ..." in `error` when it does not
// parse; the tree is then unusable.
bool parseRegistryText(const std::string& text, RegistryTree* tree, std::string* error);

// The text form of everything, or of one key and all below it.
std::string formatRegistryText(const RegistryTree& tree);
std::string formatRegistryKeyText(RegistryRoot root, const std::u16string& path, const RegistryNode& node);

// Where a TreeRegistry finds its tree.
class RegistryTreePlace {
public:
    virtual ~RegistryTreePlace() = default;
    // Calls `use` with the tree as it is now.
    virtual RegistryStatus read(const std::function<RegistryStatus(const RegistryTree&)>& use) = 0;
    // Calls `change` with the tree under an exclusive lock and keeps the
    // result when it answers kOk.
    virtual RegistryStatus modify(const std::function<RegistryStatus(RegistryTree&)>& change) = 0;
    virtual std::string lastError() const = 0;
};

std::unique_ptr<Registry> createTreeRegistry(std::unique_ptr<RegistryTreePlace> place);

}  // namespace zelplatform
