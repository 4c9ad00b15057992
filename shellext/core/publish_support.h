#pragma once

// Small pieces the publishing files share.

#include "zelshell/publish.h"

#include <string>

namespace ZELShell {

std::string Utf8(const std::u16string& text);
std::u16string Utf16(const std::string& text);

// A text of the resource library, empty without one.
std::u16string PublishText(const PublishServices& services, std::uint32_t id);

// Tells the observer, when there is one.
void ReportMade(const PublishServices& services, const std::u16string& document, const std::u16string& package);
void ReportFailure(const PublishServices& services, const std::u16string& document, const std::string& reason);
void ReportKept(const PublishServices& services, const std::u16string& package);

// "0x80004005".
std::string HexResult(HRESULT result);

}  // namespace ZELShell
