/*
 * Opens a resource library in one of two forms, chosen by the end of the path alone. A .dll is
 * mapped and wrapped in an object that looks up strings and bitmaps on request; another name is
 * read whole and handed to parseResourceLibrary. Failures found here return null, with a reason if
 * the caller passed an error string.
 */
#include "zelplatform/resource_library.h"

#include "zelplatform/handles.h"
#include "wide_text.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zelplatform {

namespace {

// Bounds the text form only; a DLL is not measured against it.
constexpr std::size_t kMaxResourceLibraryBytes = 4u * 1024u * 1024u;

// A resource-only DLL, mapped as data: none of its code runs.
class ModuleResourceLibrary final : public ResourceLibrary {
public:
    // Takes over the module: the destructor frees it, and copying is deleted so that it is freed
    // once.
    explicit ModuleResourceLibrary(HMODULE module) : module_(module) {}
    ~ModuleResourceLibrary() override { FreeLibrary(module_); }
    ModuleResourceLibrary(const ModuleResourceLibrary&) = delete;
    ModuleResourceLibrary& operator=(const ModuleResourceLibrary&) = delete;

    std::u16string loadString(std::uint32_t id) const override {
        // String ids have 16 bits. A larger one counts as missing and gives an empty string, as an
        // id without text does.
        if (id > 0xFFFF)
            return std::u16string();
        // With no buffer size the answer points at the text in the module.
        const wchar_t* text = nullptr;
        // Text in a string resource need not end in a zero, so its length has to come from n.
        const int n = LoadStringW(module_, UINT(id), reinterpret_cast<LPWSTR>(&text), 0);
        return n > 0 && text ? utf16Of(std::wstring_view(text, std::size_t(n))) : std::u16string();
    }

    BitmapPtr loadBitmap(std::uint32_t id) const override {
        // MAKEINTRESOURCEW keeps the low 16 bits, so without this check 0x10001 would load bitmap
        // 1.
        if (id > 0xFFFF)
            return nullptr;
        HBITMAP bitmap = LoadBitmapW(module_, MAKEINTRESOURCEW(id));
        return bitmap ? adoptHandle(bitmap) : nullptr;
    }

private:
    HMODULE module_;
};

// Ignores the case of ASCII letters whatever the locale, so "x.DLL" matches. The length check
// keeps the start position in substr from wrapping.
bool endsWithDll(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".dll";
}

}  // namespace

std::unique_ptr<ResourceLibrary> loadResourceLibrary(const std::string& path, std::string* error) {
    std::wstring name;
    if (path.empty() || !utf8ToWide(path, name)) {
        if (error)
            *error = "the name does not convert";
        return nullptr;
    }
    if (endsWithDll(path)) {
        HMODULE module = LoadLibraryExW(name.c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!module) {
            if (error)
                *error = "cannot load the library (error " + std::to_string(GetLastError()) + ")";
            return nullptr;
        }
        return std::make_unique<ModuleResourceLibrary>(module);
    }
    // The text form, as elsewhere.
    std::FILE* file = _wfopen(name.c_str(), L"rb");
    if (!file) {
        if (error)
            *error = std::strerror(errno);
        return nullptr;
    }
    std::string text;
    char chunk[16384];
    std::size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        // Checked before appending, so text never passes the limit: exactly 4 MiB is accepted, one
        // byte more is not.
        if (text.size() + n > kMaxResourceLibraryBytes) {
            tooLarge = true;
            break;
        }
        text.append(chunk, n);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before the stream is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (tooLarge || failed) {
        if (error)
            *error = tooLarge ? "larger than a resource library can be" : "read error";
        return nullptr;
    }
    return parseResourceLibrary(text, error);
}

}  // namespace zelplatform
