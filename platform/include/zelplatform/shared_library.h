#pragma once

#include <memory>
#include <string>

namespace zelplatform {

// A shared library loaded at run time, for dependencies that only some
// inputs need: loading them at start-up would cost every process.
class SharedLibrary {
public:
    // Null when the library cannot be found or loaded.
    static std::unique_ptr<SharedLibrary> load(const std::string& name);
    ~SharedLibrary();

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;

    // Points `function` at the exported function `name`; false when the
    // library has none.
    template <typename Function>
    bool bind(const char* name, Function& function) const {
        function = reinterpret_cast<Function>(symbol(name));
        return function != nullptr;
    }

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace zelplatform
