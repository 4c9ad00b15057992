/*
 * Creates an object through the class registry and parks the module that came with it in a locked,
 * process-wide list, so its handle outlives the call.
 */
#include "zelplatform/automation.h"

#include <mutex>
#include <vector>

namespace zelplatform {

HRESULT CreateFromClassStore(Registry& classes, REFCLSID classId, REFIID riid, void** object) {
    static std::mutex lock;
    static std::vector<std::unique_ptr<SharedLibrary>> modules;
    std::unique_ptr<SharedLibrary> module;
    const HRESULT hr = createInstanceOfClass(classes, classId, riid, object, &module);
    if (module) {
        std::lock_guard<std::mutex> hold(lock);
        modules.push_back(std::move(module));
    }
    return hr;
}

}  // namespace zelplatform
