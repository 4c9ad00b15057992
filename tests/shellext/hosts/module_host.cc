// A host that loads the component module at run time, as a file manager
// does, and asks it for a package's thumbnail through IPersistFile and
// IExtractImage. Writes the picture as a binary PPM.
// usage: zel_module_host MODULE PACKAGE WIDTH HEIGHT OUTPUT.ppm

#include "shellext/zel_shell_ext.h"
#include "zelplatform/bitmap.h"
#include "zelplatform/handles.h"
#include "zelplatform/shell_interfaces.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Returns the exit status so that main can report and leave in one statement. References still
// held at that point are left to the end of the process.
int fail(const std::string& what) {
    std::fprintf(stderr, "zel_module_host: %s\n", what.c_str());
    return 1;
}

bool writePpm(const char* path, const zelplatform::Bitmap& bitmap) {
    const zelplatform::BitmapFormat f = zelplatform::getBitmapFormat(bitmap);
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", f.width, f.height);
    for (zelplatform::Colour c : zelplatform::readBitmapPixels(bitmap)) {
        const unsigned char rgb[3] = {zelplatform::redOf(c), zelplatform::greenOf(c), zelplatform::blueOf(c)};
        std::fwrite(rgb, 1, 3, out);
    }
    // fclose writes out what is still buffered, so an error such as a full disk may first show up
    // here.
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6)
        return fail("usage: zel_module_host MODULE PACKAGE WIDTH HEIGHT OUTPUT.ppm");
    // RTLD_NOW resolves the module's functions at load time, so an unresolved one is reported here
    // and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookups of
    // other libraries.
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return fail(std::string("cannot load the module: ") + dlerror());
    auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(module, "DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(module, "DllCanUnloadNow"));
    if (!getClassObject || !canUnloadNow)
        return fail("entry points missing");

    IClassFactory* factory = nullptr;
    if (getClassObject(CLSID_ZELShellExt, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK)
        return fail("no class object");
    IPersistFile* file = nullptr;
    if (factory->CreateInstance(nullptr, IID_IPersistFile, reinterpret_cast<void**>(&file)) != S_OK)
        return fail("cannot create the component");
    // The component has its own reference count, so the factory can go as soon as the instance
    // exists.
    factory->Release();

    // Paths cross the interface as UTF-16.
    std::u16string path;
    for (const char* p = argv[2]; *p; ++p)
        path += char16_t(static_cast<unsigned char>(*p));
    if (file->Load(path.c_str(), 0) != S_OK)
        return fail("Load failed");
    IExtractImage* extract = nullptr;
    if (file->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract)) != S_OK)
        return fail("no IExtractImage");
    // QueryInterface added a reference for extract, so the object survives this release and keeps
    // the path that Load gave it.
    file->Release();

    const SIZE size{std::atoi(argv[3]), std::atoi(argv[4])};
    DWORD flags = IEIFLAG_ASYNC;
    // With the asynchronous flag set, E_PENDING is the success expected here: it tells the host to
    // go on to Extract. No path buffer is passed because the host does not use the location.
    if (extract->GetLocation(nullptr, 0, nullptr, &size, 32, &flags) != E_PENDING)
        return fail("GetLocation did not defer to Extract");
    HBITMAP handle = nullptr;
    if (extract->Extract(&handle) != S_OK || !handle)
        return fail("Extract gave no picture");
    // Has to be asked while extract is still held. Together with the check after the release it
    // shows that the module's count follows the life of the component.
    if (canUnloadNow() != S_FALSE)
        return fail("the module may unload while the component lives");
    extract->Release();
    if (canUnloadNow() != S_OK)
        return fail("the module stays locked after the last release");

    // The picture is the caller's; it outlives the component.
    zelplatform::BitmapPtr picture = zelplatform::adoptHandle(handle);
    if (!writePpm(argv[5], *picture))
        return fail("cannot write the picture");
    // The bitmap was made by the module, so it is freed while the module is still loaded.
    picture.reset();
    dlclose(module);
    return 0;
}
