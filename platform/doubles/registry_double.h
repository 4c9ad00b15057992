#pragma once

// A registry for tests: a store in memory that can be told to fail every
// change (as a damaged or unwritable store would) and counts the changes.

#include "zelplatform/registry.h"

#include <memory>

namespace zelplatform {

class RegistryDouble : public Registry {
public:
    RegistryDouble() : inner_(createMemoryRegistry()) {}

    // Answered by every change (create, delete) when not kOk.
    RegistryStatus failChangesWith = RegistryStatus::kOk;
    int changes = 0;

    RegistryStatus openKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                           std::unique_ptr<RegistryKey>* key) override {
        return inner_->openKey(root, path, rights, key);
    }
    RegistryStatus createKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                             std::unique_ptr<RegistryKey>* key) override {
        if (failChangesWith != RegistryStatus::kOk)
            return failChangesWith;
        ++changes;
        return inner_->createKey(root, path, rights, key);
    }
    RegistryStatus deleteTree(RegistryRoot root, const std::u16string& path) override {
        if (failChangesWith != RegistryStatus::kOk)
            return failChangesWith;
        ++changes;
        return inner_->deleteTree(root, path);
    }
    RegistryStatus exportText(const RegistryRoot* root, const std::u16string& path,
                              std::string* text) const override {
        return inner_->exportText(root, path, text);
    }
    std::string lastError() const override { return "test double"; }

    // Shorthand for fixtures: creates `path` and sets its default value.
    void setDefault(RegistryRoot root, const std::u16string& path, const std::u16string& value) {
        std::unique_ptr<RegistryKey> key;
        if (inner_->createKey(root, path, kRegistryReadWrite, &key) == RegistryStatus::kOk)
            key->setString(u"", value);
    }

private:
    std::unique_ptr<Registry> inner_;
};

}  // namespace zelplatform
