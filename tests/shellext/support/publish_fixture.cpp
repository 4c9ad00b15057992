#include "publish_fixture.h"

#include "zel/package/ZELManifest.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zelcore/ZELString.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shelltest {

std::u16string Wide(const std::string& text) {
    const ZELCore::ZELString s(text.c_str());
    return s.empty() ? std::u16string() : std::u16string(static_cast<const char16_t*>(s));
}

std::string Narrow(const std::u16string& text) {
    return text.empty() ? std::string() : ZELCore::ZELString(text.c_str()).toUTF8();
}

namespace {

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

}  // namespace

void WriteZipfilePackage(const std::string& path, const std::string& section) {
    const pid_t child = fork();
    if (child == 0) {
        execlp("python3", "python3", "-c", kWritePackage, path.c_str(), section.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("python3 could not write " + path);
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
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        if (output)
            output->append(buffer, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
    char pattern[] = "/tmp/zelpublish-XXXXXX";
    if (!mkdtemp(pattern))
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

PublishFixture::~PublishFixture() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

}  // namespace shelltest
