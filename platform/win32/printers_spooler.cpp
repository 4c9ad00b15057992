// The Windows printers: the default printer of the profile's "windows"
// section ("device" = "NAME,DRIVER,PORT"), the printers' "devices" entries
// (NAME = "DRIVER,PORT"), their drivers in the spooler's registry key, the
// spooler's list of local printers, and a print by the document's own
// "print" command.

#include "zelplatform/printers.h"

#include "wide_text.h"

#include <windows.h>

#include <shellapi.h>
#include <winspool.h>

namespace zelplatform {

namespace {

constexpr wchar_t kPrintersKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";
// The profile's own bound on a value, far past any printer entry.
constexpr DWORD kMaxProfileText = 32767;

// A profile string read whole: the buffer grows while the text fills it
// (the call answers size - 1 then), never cutting a long name.
std::wstring profileString(const wchar_t* section, const wchar_t* key, const wchar_t* fallback) {
    std::wstring buffer(256, L'\0');
    for (;;) {
        const DWORD got = GetProfileStringW(section, key, fallback, &buffer[0], DWORD(buffer.size()));
        if (got + 1 < buffer.size() || buffer.size() > kMaxProfileText) {
            buffer.resize(got < buffer.size() ? got : 0);
            return buffer;
        }
        buffer.assign(buffer.size() * 2, L'\0');
    }
}

bool hasControlCharacter(const std::u16string& text) {
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A name that is one registry key below the printers' key, nothing more.
bool isPrinterKeyName(const std::u16string& name) {
    return !name.empty() && name.size() < 256 && name.find(u'\\') == std::u16string::npos &&
           !hasControlCharacter(name);
}

class Key {
public:
    Key() = default;
    ~Key() {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// A string value at its real length, whatever it is.
bool readStringValue(HKEY key, const wchar_t* name, std::wstring* value) {
    std::vector<BYTE> data(520);
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD type = 0;
        DWORD size = DWORD(data.size());
        const LONG status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(std::size_t(size) + sizeof(wchar_t));
            continue;
        }
        if (status != ERROR_SUCCESS || type != REG_SZ || size > data.size())
            return false;
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        *value = text;
        return true;
    }
    return false;
}

class SpoolerPrinterSystem : public PrinterSystem {
public:
    // The first non-empty piece between commas, kept whole; empty when
    // there is none (the profile's ",,," when no default is set).
    bool defaultPrinter(std::u16string* name) override {
        const std::wstring device = profileString(L"windows", L"device", L",,,");
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = device.find(L',', start);
            const std::size_t end = comma == std::wstring::npos ? device.size() : comma;
            if (end > start) {
                *name = utf16Of(std::wstring_view(device).substr(start, end - start));
                return true;
            }
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
        name->clear();
        return true;
    }

    // A comma or a control character in the name would make "device" name
    // another printer; a printer without a "devices" entry is unknown.
    bool setDefaultPrinter(const std::u16string& name) override {
        if (name.empty())
            return WriteProfileStringW(L"windows", L"device", nullptr) != FALSE;
        if (name.find(u',') != std::u16string::npos || hasControlCharacter(name))
            return false;
        const std::wstring wideName = wideOf(name);
        const std::wstring port = profileString(L"devices", wideName.c_str(), L"");
        if (port.empty())
            return false;
        const std::wstring device = wideName + L"," + port;
        return WriteProfileStringW(L"windows", L"device", device.c_str()) != FALSE;
    }

    bool driverName(const std::u16string& printer, std::u16string* driver) override {
        if (!isPrinterKeyName(printer))
            return false;
        const std::wstring path = kPrintersKey + wideOf(printer);
        Key key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, key.out()) != ERROR_SUCCESS)
            return false;
        std::wstring value;
        if (!readStringValue(key.get(), L"Printer Driver", &value))
            return false;
        *driver = utf16Of(value);
        return true;
    }

    // The size call, then the fill call, again while the list grew between.
    bool listPrinters(std::vector<PrinterEntry>* printers) override {
        printers->clear();
        DWORD needed = 0, count = 0;
        if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count))
            return true;  // no printer at all
        std::vector<BYTE> buffer;
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
                return false;
            buffer.assign(needed, 0);
            count = 0;
            if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), DWORD(buffer.size()), &needed, &count)) {
                if (std::uint64_t(count) * sizeof(PRINTER_INFO_2W) > buffer.size())
                    return false;
                const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
                for (DWORD i = 0; i < count; ++i)
                    printers->push_back(PrinterEntry{utf16Of(info[i].pPrinterName ? info[i].pPrinterName : L""),
                                                     utf16Of(info[i].pDriverName ? info[i].pDriverName : L"")});
                return true;
            }
        }
        return false;
    }

    // The document's own "print" command, hidden. It prints to the default
    // printer under a title of its own choosing, so `title` is not used.
    // The system shows no message of its own on a failure (the caller
    // reports it), and the command has started when the call returns.
    bool printFile(const std::string& path, const std::u16string&) override {
        std::wstring file;
        if (path.empty() || !utf8ToWide(path, file) || file.find(L'\0') != std::wstring::npos)
            return false;
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
        info.lpVerb = L"print";
        info.lpFile = file.c_str();
        info.nShow = SW_HIDE;
        return ShellExecuteExW(&info) != FALSE;
    }
};

// Other platforms' printers have no counterpart here.
class NoPrinterSystem : public PrinterSystem {
public:
    bool defaultPrinter(std::u16string*) override { return false; }
    bool setDefaultPrinter(const std::u16string&) override { return false; }
    bool driverName(const std::u16string&, std::u16string*) override { return false; }
    bool listPrinters(std::vector<PrinterEntry>* printers) override {
        if (printers)
            printers->clear();
        return false;
    }
    bool printFile(const std::string&, const std::u16string&) override { return false; }
};

}  // namespace

std::unique_ptr<PrinterSystem> createCupsPrinterSystem(CommandRunner) { return std::make_unique<NoPrinterSystem>(); }

std::unique_ptr<PrinterSystem> createSystemPrinters() { return std::make_unique<SpoolerPrinterSystem>(); }

}  // namespace zelplatform
