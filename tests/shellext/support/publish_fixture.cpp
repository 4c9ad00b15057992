#include "publish_fixture.h"

#include "zel/package/ZELManifest.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELString.h"

#include "zelplatform/process.h"
#include "zelplatform/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace shelltest {

std::u16string Wide(const std::string& text) {
    const ZELCore::ZELString s(text.c_str());
    return s.empty() ? std::u16string() : std::u16string(static_cast<const char16_t*>(s));
}

std::string Narrow(const std::u16string& text) {
    return text.empty() ? std::string() : ZELCore::ZELString(text.c_str()).toUTF8();
}

namespace {

#ifndef _WIN32
const char kWritePackage[] = R"PY(
import io, sys, zipfile
path, name = sys.argv[1], sys.argv[2]
manifest = ('<zel:Manifest xmlns:zel="ZEL-Manifest:6.0" version="6.0"><zel:Sections>'
            '<zel:Section type="com.kestrane.zel.eFolio" name="%s" title="%s"><zel:Toc>'
            '<zel:Resource role="descriptor" mime="text/xml" href="%s\\descriptor.xml"/>'
            '</zel:Toc></zel:Section></zel:Sections></zel:Manifest>' % (name, name, name))
page = '<eFolio:Page xmlns:eFolio="ZEL-eFolio:1.0" version="1.0" name="%s"/>' % name
data = io.BytesIO()
data.write(b"(ZEL V06.00)")
with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("manifest.xml", manifest)
    z.writestr(name + "\\descriptor.xml", page)
open(path, "wb").write(data.getvalue())
)PY";

#else

// No Python here: the same package with its entries stored, as zipfile
// would write them with ZIP_STORED.
void put16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::uint32_t crc32Of(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string StoredPackage(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "(ZEL V06.00)", central;
    for (const auto& [name, data] : entries) {
        const std::uint32_t offset = std::uint32_t(out.size()), crc = crc32Of(data);
        const std::uint32_t size = std::uint32_t(data.size());
        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);       // stored
        put16(out, 0);       // 00:00
        put16(out, 0x21);    // 1980-01-01
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        put16(out, unsigned(name.size()));
        put16(out, 0);
        out += name + data;
        put32(central, 0x02014B50);
        put16(central, 20);
        put16(central, 20);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, size);
        put32(central, size);
        put16(central, unsigned(name.size()));
        put32(central, 0);   // no extra field, no comment
        put32(central, 0);   // disk 0, no internal attributes
        put32(central, 0);   // no external attributes
        put32(central, offset);
        central += name;
    }
    const std::uint32_t centralOffset = std::uint32_t(out.size());
    out += central;
    put32(out, 0x06054B50);
    put32(out, 0);
    put16(out, unsigned(entries.size()));
    put16(out, unsigned(entries.size()));
    put32(out, std::uint32_t(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

#endif

}  // namespace

void WriteZipfilePackage(const std::string& path, const std::string& section) {
#ifdef _WIN32
    const std::string manifest =
        "<zel:Manifest xmlns:zel=\"ZEL-Manifest:6.0\" version=\"6.0\"><zel:Sections>"
        "<zel:Section type=\"com.kestrane.zel.eFolio\" name=\"" + section + "\" title=\"" + section +
        "\"><zel:Toc><zel:Resource role=\"descriptor\" mime=\"text/xml\" href=\"" + section +
        "\\descriptor.xml\"/></zel:Toc></zel:Section></zel:Sections></zel:Manifest>";
    const std::string page = "<eFolio:Page xmlns:eFolio=\"ZEL-eFolio:1.0\" version=\"1.0\" name=\"" + section + "\"/>";
    WriteFile(path, StoredPackage({{"manifest.xml", manifest}, {section + "\\descriptor.xml", page}}));
    if (!Exists(path))
        throw std::runtime_error("could not write " + path);
#else
    if (RunProgram({"python3", "-c", kWritePackage, path, section}, nullptr) != 0)
        throw std::runtime_error("python3 could not write " + path);
#endif
}

std::vector<std::string> SectionTitles(const std::string& path) {
    std::vector<std::string> names;
    try {
        ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(path.c_str()), ZELCore::ZELString());
        std::unique_ptr<ZELToolkit::ZELManifest::SectionIterator> it(reader.getManifest()->getSectionIterator());
        for (; it->valid(); it->next())
            names.push_back(it->get()->title().toUTF8());
    } catch (...) {
        names.clear();
    }
    return names;
}

int RunProgram(const std::vector<std::string>& arguments, std::string* output) {
    zelplatform::ProcessRequest request;
    request.arguments = arguments;
    const zelplatform::ProcessResult result = zelplatform::createProcessRunner()->run(request);
    std::cerr << result.standardError;
    if (output)
        *output += result.standardOutput;
    return result.state == zelplatform::ProcessResult::State::kExited ? result.exitStatus : -1;
}

bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::u8path(path), error));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc) << bytes;
}

zelplatform::MailOutcome RecordingMailer::send(const std::vector<std::u16string>& packages) {
    std::lock_guard<std::mutex> hold(lock_);
    sent.push_back(packages);
    for (const std::u16string& p : packages)
    {
        existed.push_back(Exists(Narrow(p)));
        contents.push_back(ReadFile(Narrow(p)));
    }
    return answer;
}

bool RecordingWriterSettings::setValue(const std::u16string& name, const std::u16string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    for (const std::u16string& f : failing)
        if (f == name)
            return false;
    history_.emplace_back(name, text);
    return true;
}

std::u16string RecordingWriterSettings::value(const std::u16string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = history_.rbegin(); it != history_.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::u16string();
}

std::vector<std::pair<std::u16string, std::u16string>> RecordingWriterSettings::history() {
    std::lock_guard<std::mutex> hold(lock_);
    return history_;
}

void RecordingObserver::packageMade(const std::u16string&, const std::u16string& package) {
    std::lock_guard<std::mutex> hold(lock_);
    made_.push_back(package);
}
void RecordingObserver::publishFailed(const std::u16string&, const std::string& reason) {
    std::lock_guard<std::mutex> hold(lock_);
    failures_.push_back(reason);
}
void RecordingObserver::packageKept(const std::u16string& package) {
    std::lock_guard<std::mutex> hold(lock_);
    kept_.push_back(package);
}
std::vector<std::u16string> RecordingObserver::made() {
    std::lock_guard<std::mutex> hold(lock_);
    return made_;
}
std::vector<std::string> RecordingObserver::failures() {
    std::lock_guard<std::mutex> hold(lock_);
    return failures_;
}
std::vector<std::u16string> RecordingObserver::kept() {
    std::lock_guard<std::mutex> hold(lock_);
    return kept_;
}

PublishFixture::PublishFixture()
    : ui(std::make_shared<zelplatform::RecordingUserInterface>()),
      mailer(std::make_shared<RecordingMailer>()),
      writer(std::make_shared<RecordingWriterSettings>()),
      observer(std::make_shared<RecordingObserver>()) {
    std::string pattern = zelplatform::temporaryFolder() + "zelpublish-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("no temporary folder");
    dir_ = pattern;
    std::string error;
    std::shared_ptr<const zelplatform::ResourceLibrary> resources(zelplatform::parseResourceLibrary(
        "string 112 \"No printer\"\nstring 115 \"Library error\"\nstring 116 \"Cannot open\"\n"
        "string 120 \"Input is output\"\nstring 125 \"Publish title\"\nstring 127 \"Cannot start\"\n",
        &error));
    services.ui = ui;
    services.resources = resources;
    services.mailer = mailer;
    services.writer = writer;
    services.observer = observer;
    services.bringWindowToTop = [this](std::intptr_t w) { windows.push_back(w); };
    services.pollInterval = std::chrono::milliseconds(20);
    services.watchLimit = std::chrono::seconds(10);
}

PublishFixture::~PublishFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(dir_), ignored);
}

}  // namespace shelltest
