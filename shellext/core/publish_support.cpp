#include "publish_support.h"

#include "zelcore/ZELString.h"

#include <cstdio>

namespace ZELShell {

std::string Utf8(const std::u16string& text) {
    return text.empty() ? std::string() : ZELCore::ZELString(text.c_str()).toUTF8();
}

std::u16string Utf16(const std::string& text) {
    if (text.empty())
        return std::u16string();
    const ZELCore::ZELString converted(text.c_str());
    return converted.empty() ? std::u16string() : std::u16string(static_cast<const char16_t*>(converted));
}

std::u16string PublishText(const PublishServices& services, std::uint32_t id) {
    return services.resources ? services.resources->loadString(id) : std::u16string();
}

void ReportMade(const PublishServices& services, const std::u16string& document, const std::u16string& package) {
    if (services.observer)
        services.observer->packageMade(document, package);
}

void ReportFailure(const PublishServices& services, const std::u16string& document, const std::string& reason) {
    if (services.observer)
        services.observer->publishFailed(document, reason);
}

void ReportKept(const PublishServices& services, const std::u16string& package) {
    if (services.observer)
        services.observer->packageKept(package);
}

std::string HexResult(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

}  // namespace ZELShell
