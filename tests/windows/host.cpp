// A host that uses the component as the Windows file manager does, through
// the system's component run time only: the class is found through the
// registry, created with CoCreateInstance and asked for a thumbnail, with
// Extract on a second thread. A test program, outside the component: it
// uses the system's headers directly.
//
// usage:
//   host thumbnail PACKAGE WIDTH HEIGHT OUTPUT.ppm [--by-clsid] [--tmp FOLDER]
//   host interfaces            IPersist, type information, unloading
//   host registry              the registration's keys, one per line
//   host menu [--merge OUTPUT] PACKAGE...
//                              the context menu for a selection, and the
//                              merge command with its save dialog answered
//   host mail PACKAGE...       the context menu's mail command, its
//                              message boxes answered and printed
// Exit status 0 when the calls succeeded, 1 when one failed, 2 on misuse.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs one command against a registered shell extension and prints what the calls return. main
// rebuilds the arguments as UTF-8, enters a single-threaded apartment and hands over to one
// command function, whose return value becomes the exit status; 2 also brings up the usage line.
// menu and mail both get their menu from openContextMenu, which gives the component a FileListData
// selection, and each can run a helper thread that answers dialogs while InvokeCommand runs on the
// main thread. A helper thread works on a struct on its starter's stack, so the starter waits for
// it before reading the results or returning.
const CLSID kClassId = {0x3B7E90A2, 0x51D4, 0x4C6B, {0xA9, 0xE3, 0x2F, 0x08, 0xD6, 0x1C, 0x47, 0xB5}};
// interfaces() compares this with the identifier in the type information; a difference prints
// "wrong" but does not change the exit status.
const IID kZelInterface = {0xE8F3A5D2, 0x6C41, 0x49B7, {0xA0, 0xD8, 0x3B, 0x5E, 0x92, 0xC7, 0x1F, 0x64}};
// The last part is the identifier of IExtractImage, the name under which the shell looks up a file
// type's thumbnail handler. The key's default value holds the handler's class identifier as text.
const wchar_t kThumbnailKey[] = L".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}";

// Returns 1 so that a command can report and leave in one statement. Failures that have no HRESULT
// use the default and print 0x00000000.
int fail(const char* what, HRESULT hr = S_OK) {
    std::fprintf(stderr, "host: %s (0x%08lx)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// Gives an empty string for text that is not valid UTF-8, so callers cannot tell that from an
// empty argument.
std::wstring wide(const char* utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    // The length -1 makes the count include the ending zero: "ab" gives n = 3, the buffer takes
    // three characters, and the resize below cuts it back to two.
    std::wstring out(std::size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, &out[0], n);
    out.resize(std::size_t(n - 1));
    return out;
}

// The reverse of wide(), with the same measure, convert and trim steps. With no flags set, an
// unpaired surrogate is replaced instead of making the call fail.
std::string narrow(const wchar_t* text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(std::size_t(n - 1));
    return out;
}

// The default value of a key of HKEY_CLASSES_ROOT, or false when absent.
bool classesValue(const wchar_t* key, const wchar_t* name, std::wstring& value) {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    // A null name reads the default value. False also covers a value that is not text and one too
    // long for the buffer, not only a missing key. On success the text is zero-terminated, so it
    // can be assigned directly.
    if (RegGetValueW(HKEY_CLASSES_ROOT, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

// Needed beside classesValue, which also answers false for a key that exists without a default
// value.
bool classesKeyExists(const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Carries the call to the second thread and its outcome back. The interface pointer is borrowed:
// thumbnail() keeps the reference and releases it after the thread has ended. The result starts as
// a failure, so it reads as one until Extract has answered.
struct ExtractJob {
    IExtractImage* extract = nullptr;
    HBITMAP bitmap = nullptr;
    HRESULT result = E_FAIL;
};

// The file manager's background thread: an apartment of its own.
DWORD WINAPI extractOnSecondThread(void* argument) {
    auto* job = static_cast<ExtractJob*>(argument);
    CoInitialize(nullptr);
    // The outcome travels in the job; the thread's own exit code is not looked at.
    job->result = job->extract->Extract(&job->bitmap);
    CoUninitialize();
    return 0;
}

// Writes a binary PPM from rows that run top to bottom, four bytes a pixel, dropping the fourth
// byte.
bool writePpm(const char* path, int width, int height, const std::vector<unsigned char>& bgrx) {
    // Binary mode matters: text mode would put a carriage return before each pixel byte that
    // equals a line feed.
    std::FILE* out = _wfopen(wide(path).c_str(), L"wb");
    if (!out)
        return false;
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (std::size_t i = 0; i + 3 < bgrx.size(); i += 4) {
        // Windows stores blue first and PPM wants red first: the bytes 10 20 30 0 are written as
        // 30 20 10.
        const unsigned char rgb[3] = {bgrx[i + 2], bgrx[i + 1], bgrx[i]};
        std::fwrite(rgb, 1, 3, out);
    }
    // Buffered bytes may reach the disk only here, so a full disk can first show up as a failed
    // close.
    return std::fclose(out) == 0;
}

int thumbnail(int argc, char** argv) {
    // Six counts the program name, the command and the four required values; the options start at
    // index 6.
    if (argc < 6)
        return 2;
    const std::wstring package = wide(argv[2]);
    const LONG width = std::atol(argv[3]);
    const LONG height = std::atol(argv[4]);
    bool byClassId = false;
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--by-clsid") {
            byClassId = true;
        } else if (option == "--tmp" && i + 1 < argc) {
            // The temporary folder of the module's imaging start-up, which
            // runs when CoCreateInstance loads it.
            SetEnvironmentVariableW(L"TMP", wide(argv[++i]).c_str());
        } else {
            return 2;
        }
    }

    CLSID classId = kClassId;
    // Without --by-clsid the class comes from the .zel registration, so that path is tested too.
    // With it, only the class's own registration is needed.
    if (!byClassId) {
        std::wstring text;
        if (!classesValue(kThumbnailKey, nullptr, text))
            return fail("no thumbnail handler is registered for .zel");
        const HRESULT hr = CLSIDFromString(text.c_str(), &classId);
        if (FAILED(hr))
            return fail("the registered handler is no class identifier", hr);
    }
    IPersistFile* file = nullptr;
    HRESULT hr = CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                  reinterpret_cast<void**>(&file));
    if (FAILED(hr))
        return fail("CoCreateInstance", hr);
    hr = file->Load(package.c_str(), STGM_READ);
    if (FAILED(hr)) {
        file->Release();
        return fail("IPersistFile::Load", hr);
    }
    IExtractImage* extract = nullptr;
    hr = file->QueryInterface(IID_IExtractImage, reinterpret_cast<void**>(&extract));
    // The object lives on through the reference that the successful query added; after a failed
    // query this was the last one held here.
    file->Release();
    if (FAILED(hr))
        return fail("IExtractImage", hr);
    wchar_t location[MAX_PATH] = L"";
    DWORD priority = 0;
    const SIZE size = {width, height};
    // Asks for extraction in the background, which allows GetLocation to answer E_PENDING.
    DWORD flags = IEIFLAG_ASYNC;
    hr = extract->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags);
    // E_PENDING has the failure bit set, so FAILED() is true for it, yet here it only means that
    // the slow work is left to Extract.
    if (FAILED(hr) && hr != E_PENDING) {
        extract->Release();
        return fail("IExtractImage::GetLocation", hr);
    }
    ExtractJob job;
    job.extract = extract;
    HANDLE thread = CreateThread(nullptr, 0, extractOnSecondThread, &job, 0, nullptr);
    if (!thread) {
        extract->Release();
        return fail("CreateThread");
    }
    // The job is on this function's stack and the thread writes to it, so returning earlier would
    // leave the thread with a dead pointer.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    extract->Release();
    // A success code without a bitmap counts as a failure too.
    if (FAILED(job.result) || !job.bitmap)
        return fail("IExtractImage::Extract", job.result);

    BITMAP info{};
    if (GetObjectW(job.bitmap, sizeof info, &info) != int(sizeof info))
        return fail("GetObjectW");
    std::printf("bitmap %ld %ld %u\n", static_cast<long>(info.bmWidth), static_cast<long>(info.bmHeight),
                unsigned(info.bmBitsPixel));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = info.bmWidth;
    // A negative height asks for the top row first, the order PPM needs; a positive one would turn
    // the picture upside down.
    header.biHeight = -info.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding, so the size is exact: 256 by 192 takes 196608 bytes.
    std::vector<unsigned char> pixels(std::size_t(info.bmWidth) * std::size_t(info.bmHeight) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    // Converts whatever depth the bitmap has to 32 bits. That format has no colour table, so the
    // bare header can stand in for a BITMAPINFO.
    const int rows = GetDIBits(dc, job.bitmap, 0, UINT(info.bmHeight), pixels.data(),
                               reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(job.bitmap);
    if (rows != info.bmHeight)
        return fail("GetDIBits");
    if (!writePpm(argv[5], info.bmWidth, info.bmHeight, pixels))
        return fail("cannot write the picture");
    return 0;
}

// Most results are only printed for the caller to judge. The command fails only when the object,
// its IDispatch or the module's DllCanUnloadNow cannot be had.
int interfaces() {
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        return fail("CoCreateInstance", hr);
    void* persist = nullptr;
    hr = object->QueryInterface(IID_IPersist, &persist);
    std::printf("IPersist 0x%08lx\n", static_cast<unsigned long>(hr));
    // Every COM interface starts with the methods of IUnknown, so the untyped pointer can be
    // released through it.
    if (SUCCEEDED(hr))
        static_cast<IUnknown*>(persist)->Release();
    IDispatch* dispatch = nullptr;
    hr = object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    object->Release();
    if (FAILED(hr))
        return fail("IDispatch", hr);
    UINT count = 0;
    hr = dispatch->GetTypeInfoCount(&count);
    std::printf("GetTypeInfoCount 0x%08lx %u\n", static_cast<unsigned long>(hr), count);
    ITypeInfo* info = nullptr;
    hr = dispatch->GetTypeInfo(0, 0, &info);
    std::printf("GetTypeInfo 0x%08lx\n", static_cast<unsigned long>(hr));
    if (SUCCEEDED(hr) && info) {
        BSTR name = nullptr, help = nullptr;
        TYPEATTR* attributes = nullptr;
        // MEMBERID_NIL asks about the interface itself and not one of its members. The help text
        // may be null, hence the fallback to an empty string.
        if (SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr)))
            std::printf("interface %s \"%s\"\n", narrow(name).c_str(), narrow(help ? help : L"").c_str());
        if (SUCCEEDED(info->GetTypeAttr(&attributes))) {
            std::printf("interface identifier %s\n", IsEqualGUID(attributes->guid, kZelInterface) ? "ok" : "wrong");
            info->ReleaseTypeAttr(attributes);
        }
        // SysFreeString accepts null, so this also holds when GetDocumentation failed.
        SysFreeString(name);
        SysFreeString(help);
        info->Release();
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Missing")};
    DISPID id = 0;
    // Asks for a name the interface is not expected to know, to show how the lookup answers.
    hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    std::printf("GetIDsOfNames 0x%08lx\n", static_cast<unsigned long>(hr));
    // The last reference taken here goes before DllCanUnloadNow is asked; one still held would
    // make the module report itself in use.
    dispatch->Release();

    // Finds the module only if it is already loaded, and adds no reference to it.
    HMODULE module = GetModuleHandleW(L"ZELShellExtension.dll");
    using CanUnload = HRESULT(WINAPI*)();
    auto canUnload = module ? reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow"))) : nullptr;
    if (!canUnload)
        return fail("DllCanUnloadNow");
    // 0 (S_OK) means the module may be unloaded, 1 (S_FALSE) that it is still in use.
    std::printf("DllCanUnloadNow 0x%08lx\n", static_cast<unsigned long>(canUnload()));
    return 0;
}

int registry() {
    // Printed in this order. The last three are parents of keys listed above them, so the output
    // shows whether they exist apart from the component's own keys.
    const wchar_t* keys[] = {
        L"ZELShellExtension.ZELShellExt.1",
        L"ZELShellExtension.ZELShellExt.1\\CLSID",
        L"ZELShellExtension.ZELShellExt",
        L"ZELShellExtension.ZELShellExt\\CLSID",
        L"ZELShellExtension.ZELShellExt\\CurVer",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\ProgID",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\VersionIndependentProgID",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\Programmable",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\InprocServer32",
        L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\TypeLib",
        L"*\\shellex\\ContextMenuHandlers\\Kestrane.ZEL.ContextMenu",
        L".zel\\shellex\\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}",
        L"*\\shellex",
        L"CLSID",
        L".zel",
    };
    for (const wchar_t* key : keys) {
        std::wstring value;
        // Existence is tested first, so that a key without a readable default value prints as
        // "present" and not as "absent".
        if (!classesKeyExists(key))
            std::printf("%s: absent\n", narrow(key).c_str());
        else if (classesValue(key, nullptr, value))
            std::printf("%s = %s\n", narrow(key).c_str(), narrow(value.c_str()).c_str());
        else
            std::printf("%s: present\n", narrow(key).c_str());
    }
    std::wstring model;
    // A named value, which the loop over default values does not show; nothing is printed when it
    // is missing.
    if (classesValue(L"CLSID\\{3B7E90A2-51D4-4C6B-A9E3-2F08D61C47B5}\\InprocServer32", L"ThreadingModel", model))
        std::printf("ThreadingModel = %s\n", narrow(model.c_str()).c_str());
    ITypeLib* library = nullptr;
    const GUID libraryId = {0xC2946E1D, 0x7A35, 0x4B08, {0x8F, 0x6C, 0xD1, 0x5E, 0x0A, 0x93, 0xB2, 0xE7}};
    // Looks up version 1.0 for the neutral language. A failure is printed and leaves the pointer
    // null, which skips the block below.
    const HRESULT hr = LoadRegTypeLib(libraryId, 1, 0, 0, &library);
    std::printf("LoadRegTypeLib 0x%08lx\n", static_cast<unsigned long>(hr));
    if (library) {
        BSTR help = nullptr;
        // The index -1 asks about the library itself and not one of its types.
        if (SUCCEEDED(library->GetDocumentation(-1, nullptr, &help, nullptr, nullptr)))
            std::printf("library \"%s\"\n", narrow(help ? help : L"").c_str());
        SysFreeString(help);
        library->Release();
    }
    return 0;
}


// The file manager's selection: a data object that answers CF_HDROP in
// global memory, wide names after a DROPFILES header.
class FileListData : public IDataObject {
public:
    explicit FileListData(std::vector<std::wstring> paths) : paths_(std::move(paths)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject))
            return E_NOINTERFACE;
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    // Builds a fresh block for each call, so the receiver can free its copy without touching the
    // paths held here.
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (!format || !medium)
            return E_INVALIDARG;
        if (format->cfFormat != CF_HDROP || !(format->tymed & TYMED_HGLOBAL))
            return DV_E_FORMATETC;
        // Starts at one for the extra zero that ends the list; each path adds its length and its
        // own zero. Paths of 4 and 5 characters give 1 + 5 + 6 = 12 units.
        SIZE_T units = 1;
        for (const std::wstring& p : paths_)
            units += p.size() + 1;
        // The zero-filled block supplies the terminators, as the loop below copies only the
        // characters.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + units * sizeof(wchar_t));
        if (!memory)
            return E_OUTOFMEMORY;
        auto* head = static_cast<DROPFILES*>(GlobalLock(memory));
        // The distance in bytes from the start of the block to the first name.
        head->pFiles = sizeof(DROPFILES);
        head->fWide = TRUE;
        auto* at = reinterpret_cast<wchar_t*>(head + 1);
        for (const std::wstring& p : paths_) {
            std::copy(p.begin(), p.end(), at);
            // Steps over the zero that is already there.
            at += p.size() + 1;
        }
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // Null tells the receiver to free the memory itself, as ReleaseStgMedium does.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
        return format && format->cfFormat == CF_HDROP ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // Private, so the object can be neither placed on the stack nor deleted from outside; Release
    // is the way it ends.
    virtual ~FileListData() = default;
    // Starts at one for the code that creates the object, which must give that reference up with
    // Release.
    std::atomic<ULONG> references_{1};
    std::vector<std::wstring> paths_;
};

// Answers the merge command's save dialog as a user would: the output's
// name typed into the file name field, then OK. Ends when told to.
struct DialogAnswer {
    std::wstring output;
    // Set by the main thread and polled by the helper, hence atomic; the output name is written
    // before the helper starts and only read after that.
    std::atomic<bool> stop{false};
    std::atomic<bool> answered{false};
};

DWORD WINAPI answerSaveDialog(void* argument) {
    auto* answer = static_cast<DialogAnswer*>(argument);
    const DWORD ourProcess = GetCurrentProcessId();
    while (!answer->stop) {
        HWND dialog = nullptr;
        // Passing the last window found continues the search after it, so each round visits the
        // top-level windows of the standard dialog class in turn.
        while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(dialog, &process);
            if (process != ourProcess)
                continue;
            // The file name field of either dialog style (edt1, cmb13).
            SetDlgItemTextW(dialog, 0x480, answer->output.c_str());
            // Setting a control that the dialog lacks just fails, so both identifiers can be tried
            // without asking which style is shown.
            SetDlgItemTextW(dialog, 0x47c, answer->output.c_str());
            // Posted and not sent, so this thread does not wait for the dialog to handle it.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // Means that a dialog of this process was found and answered, not that the file was
            // saved.
            answer->answered = true;
        }
        Sleep(50);
    }
    return 0;
}

// The component's context menu for `packages`, as the file manager gets
// it: created, initialised with a file list of its own, asked for the menu.
// A failure is reported and answered.
HRESULT openContextMenu(const std::vector<std::wstring>& packages, IContextMenu** contextMenu) {
    IShellExtInit* init = nullptr;
    HRESULT hr = CoCreateInstance(kClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                  reinterpret_cast<void**>(&init));
    if (FAILED(hr)) {
        fail("CoCreateInstance", hr);
        return hr;
    }
    FileListData* data = new FileListData(packages);
    hr = init->Initialize(nullptr, data, nullptr);
    // Gives up the creator's reference; the list lives on only if the component took one of its
    // own.
    data->Release();
    std::printf("Initialize 0x%08lx\n", static_cast<unsigned long>(hr));
    // The menu is asked for only after Initialize has accepted the selection. A failure of either
    // step leaves in hr and is reported below under the one label.
    if (SUCCEEDED(hr))
        hr = init->QueryInterface(IID_IContextMenu, reinterpret_cast<void**>(contextMenu));
    init->Release();
    if (FAILED(hr))
        fail("IContextMenu", hr);
    return hr;
}

int menu(int argc, char** argv) {
    std::wstring output;
    std::vector<std::wstring> packages;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--merge" && i + 1 < argc)
            output = wide(argv[++i]);
        else
            packages.push_back(wide(argv[i]));
    }
    if (packages.empty())
        return 2;
    IContextMenu* contextMenu = nullptr;
    HRESULT hr = openContextMenu(packages, &contextMenu);
    if (FAILED(hr))
        return 1;
    // Printed numbers are offsets from this base, the form InvokeCommand takes: an item with
    // identifier 111 prints as 11.
    const UINT firstId = 100;
    HMENU popup = CreatePopupMenu();
    hr = contextMenu->QueryContextMenu(popup, 0, firstId, firstId + 0x7fff, CMF_NORMAL);
    std::printf("QueryContextMenu 0x%08lx\n", static_cast<unsigned long>(hr));
    const int count = GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID;
        GetMenuItemInfoW(popup, UINT(i), TRUE, &item);
        if (item.fType & MFT_SEPARATOR) {
            std::printf("separator\n");
            continue;
        }
        wchar_t text[256] = L"";
        GetMenuStringW(popup, UINT(i), text, 256, MF_BYPOSITION);
        std::printf("item %u \"%s\"\n", item.wID - firstId, narrow(text).c_str());
    }
    DestroyMenu(popup);
    // Fixed here because hr is used again for InvokeCommand; either call failing makes the status
    // 1.
    int status = SUCCEEDED(hr) ? 0 : 1;
    if (!output.empty()) {
        DialogAnswer answer;
        answer.output = output;
        // Started before InvokeCommand, since a modal dialog would keep that call from returning
        // until someone answers it.
        HANDLE watcher = CreateThread(nullptr, 0, answerSaveDialog, &answer, 0, nullptr);
        CMINVOKECOMMANDINFO invoke{};
        invoke.cbSize = sizeof invoke;
        // A verb whose high word is zero is read as a command offset and not as a pointer to a
        // name.
        invoke.lpVerb = MAKEINTRESOURCEA(11);  // merge
        invoke.nShow = SW_SHOWNORMAL;
        hr = contextMenu->InvokeCommand(&invoke);
        answer.stop = true;
        if (watcher) {
            // The helper uses the struct of this block, so it must have ended before the block
            // does.
            WaitForSingleObject(watcher, INFINITE);
            CloseHandle(watcher);
        }
        std::printf("InvokeCommand 0x%08lx dialog %s\n", static_cast<unsigned long>(hr),
                    answer.answered ? "answered" : "not seen");
        if (FAILED(hr))
            status = 1;
    }
    contextMenu->Release();
    return status;
}

// Declared here because main calls it, while the body comes after main.
int mail(int argc, char** argv);

}  // namespace

int main(int, char**) {
    // The arguments as the system holds them, in UTF-16: the C run time's
    // argv is in the code page and loses what it cannot spell.
    int argc = 0;
    LPWSTR* wideArguments = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!wideArguments)
        return fail("CommandLineToArgvW");
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(narrow(wideArguments[i]));
    // The system hands out the array and its strings as one block, so one call frees them all.
    LocalFree(wideArguments);
    std::vector<char*> pointers;
    // Taken only once the vector is complete: growing it could move the strings and leave earlier
    // pointers dangling.
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    char** argv = pointers.data();
    if (argc < 2) {
        std::fprintf(stderr, "usage: host thumbnail|interfaces|registry|menu ...\n");
        return 2;
    }
    // One single-threaded apartment per thread, as the file manager has.
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr))
        return fail("CoInitialize", hr);
    const std::string command = argv[1];
    // Stays 2 for an unknown command, which leads to the usage line below.
    int status = 2;
    if (command == "thumbnail")
        status = thumbnail(argc, argv);
    else if (command == "interfaces")
        status = interfaces();
    else if (command == "registry")
        status = registry();
    else if (command == "menu")
        status = menu(argc, argv);
    else if (command == "mail")
        status = mail(argc, argv);
    // Comes after the command has returned, as interfaces must be released before the apartment
    // closes.
    CoUninitialize();
    if (status == 2)
        std::fprintf(stderr, "usage: host thumbnail|interfaces|registry|menu ...\n");
    return status;
}

namespace {

// Answers the message boxes of this process with OK, as a user would, and
// keeps their texts in the order shown. Ends when told to.
struct MessageAnswers {
    std::atomic<bool> stop{false};
    // Windows already recorded. A box can still be open at the next poll, and without this its
    // text would be listed twice.
    std::vector<HWND> seen;
    std::vector<std::wstring> texts;
};

DWORD WINAPI answerMessageBoxes(void* argument) {
    auto* answers = static_cast<MessageAnswers*>(argument);
    const DWORD ourProcess = GetCurrentProcessId();
    while (!answers->stop) {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(dialog, &process);
            // A dialog that is not yet visible is left for a later round.
            if (process != ourProcess || !IsWindowVisible(dialog))
                continue;
            if (std::find(answers->seen.begin(), answers->seen.end(), dialog) == answers->seen.end()) {
                // The message box's text is its static control 0xFFFF.
                wchar_t text[1024] = L"";
                GetDlgItemTextW(dialog, 0xFFFF, text, 1024);
                answers->seen.push_back(dialog);
                answers->texts.push_back(text);
            }
            // Outside the test above, so the answer is repeated each round until the box is gone.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        Sleep(50);
    }
    return 0;
}

int mail(int argc, char** argv) {
    std::vector<std::wstring> packages;
    for (int i = 2; i < argc; ++i)
        packages.push_back(wide(argv[i]));
    if (packages.empty())
        return 2;
    IContextMenu* contextMenu = nullptr;
    HRESULT hr = openContextMenu(packages, &contextMenu);
    if (FAILED(hr))
        return 1;
    HMENU popup = CreatePopupMenu();
    // Called before InvokeCommand, as the shell does; the menu itself is not needed after that.
    hr = contextMenu->QueryContextMenu(popup, 0, 100, 100 + 0x7fff, CMF_NORMAL);
    DestroyMenu(popup);
    MessageAnswers answers;
    HANDLE watcher = CreateThread(nullptr, 0, answerMessageBoxes, &answers, 0, nullptr);
    CMINVOKECOMMANDINFO invoke{};
    invoke.cbSize = sizeof invoke;
    // An offset from the first identifier, 100 in the call above, passed as a number in place of a
    // verb name.
    invoke.lpVerb = MAKEINTRESOURCEA(12);  // mail packages
    invoke.nShow = SW_SHOWNORMAL;
    hr = contextMenu->InvokeCommand(&invoke);
    answers.stop = true;
    if (watcher) {
        // The list of texts has no lock, so it may be read only once the helper has ended.
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
    }
    contextMenu->Release();
    // Printed after the command is over, in the order the boxes were recorded, and before the
    // result line.
    for (const std::wstring& text : answers.texts)
        std::printf("message \"%s\"\n", narrow(text.c_str()).c_str());
    std::printf("InvokeCommand 0x%08lx\n", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr) ? 0 : 1;
}

}  // namespace
