// HKEY_CLASSES_ROOT as the desktop answers it. A file type's "program
// identifier" here is its MIME type from shared-mime-info's glob list, and
// it has a print command when CUPS has a conversion from that type (its
// *.convs files); the store's own entries come first.

#include "zelplatform/registry.h"

#include "../common/registry_tree.h"
#include "../common/utf16_to_utf8.h"
#include "../common/utf8_to_utf16.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelplatform {

namespace {

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Keeps absolute entries only: "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> splitColons(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ':'))
        if (!item.empty() && item[0] == '/')
            out.push_back(item);
    return out;
}

// The order matters: the user's own directory comes first because mimeTypeOfExtension keeps the
// first of equally weighted globs. If neither variable holds an absolute path, only the system
// directories are searched.
std::vector<std::string> mimeDirectories() {
    std::vector<std::string> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/')
        dirs.push_back(std::string(dataHome) + "/mime");
    else if (home && home[0] == '/')
        dirs.push_back(std::string(home) + "/.local/share/mime");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // An unset or empty variable takes the default list, but a set one with no absolute entry
    // yields no system directories.
    std::vector<std::string> system = splitColons(dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share");
    for (const std::string& d : system)
        dirs.push_back(d + "/mime");
    return dirs;
}

// The MIME type whose glob "*.EXT" has the highest weight; earlier
// directories win ties. Globs with other wildcards are not extensions.
std::string mimeTypeOfExtension(const std::string& extension) {
    // The extension arrives with its dot, so ".PDF" is looked for as "*.pdf".
    const std::string wanted = "*" + lower(extension);
    std::string best;
    // Starting below zero lets a glob of weight 0 still be chosen.
    int bestWeight = -1;
    for (const std::string& dir : mimeDirectories()) {
        std::ifstream in(dir + "/globs2");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            // A line reads weight:type:glob with optional flags after another colon. For
            // "50:image/png:*.png", a is 2 and b is 12, so the weight is 50, the type is the 9
            // characters from index 3, and the glob is "*.png". Lines with fewer than two colons
            // are skipped.
            const std::size_t a = line.find(':');
            const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
            if (b == std::string::npos)
                continue;
            std::string glob = line.substr(b + 1);
            const std::size_t flags = glob.find(':');
            // "cs": the glob matches in its own case only.
            const bool caseSensitive = flags != std::string::npos && glob.find("cs", flags) != std::string::npos;
            if (flags != std::string::npos)
                glob.resize(flags);
            // A case-sensitive glob is compared with the extension as given, so "*.C" flagged "cs"
            // matches ".C" but not ".c". Other globs are compared in lower case on both sides.
            if (caseSensitive ? glob != "*" + extension : lower(glob) != wanted)
                continue;
            const int weight = std::atoi(line.substr(0, a).c_str());
            // The strict comparison is what keeps the earlier directory's type when weights are
            // equal.
            if (weight > bestWeight) {
                bestWeight = weight;
                best = line.substr(a + 1, b - a - 1);
            }
        }
    }
    return best;
}

// Looks at the first word of each line, the source type, in the *.convs files of both CUPS
// directories and stops at the first match. A directory that cannot be opened is skipped, so a
// system without CUPS simply answers false.
bool cupsConvertsType(const std::string& type) {
    const std::string major = type.substr(0, type.find('/')) + "/*";
    std::vector<std::string> dirs;
    const char* data = std::getenv("CUPS_DATADIR");
    dirs.push_back(std::string(data && data[0] == '/' ? data : "/usr/share/cups") + "/mime");
    const char* server = std::getenv("CUPS_SERVERROOT");
    dirs.push_back(server && server[0] == '/' ? server : "/etc/cups");
    for (const std::string& dir : dirs) {
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            continue;
        std::vector<std::string> files;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            // The name must be longer than the six characters of the suffix, so a file called just
            // ".convs" is not read.
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".convs") == 0)
                files.push_back(dir + "/" + name);
        }
        ::closedir(d);
        for (const std::string& file : files) {
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                std::stringstream words(line);
                std::string source;
                words >> source;
                // A blank line leaves source empty, and a comment line starts with "#"; neither
                // names a type.
                if (source.empty() || source[0] == '#')
                    continue;
                if (lower(source) == lower(type) || source == major)
                    return true;
            }
        }
    }
    return false;
}

// A key the desktop answers: read-only, with at most a default value.
class DesktopKey : public RegistryKey {
public:
    explicit DesktopKey(std::u16string defaultValue, bool hasDefault)
        : default_(std::move(defaultValue)), hasDefault_(hasDefault) {}

    // Only the unnamed value can exist here. A null value pointer is allowed and turns the call
    // into a test for existence.
    RegistryStatus getString(const std::u16string& name, std::u16string* value) const override {
        if (!name.empty() || !hasDefault_)
            return RegistryStatus::kNotFound;
        if (value)
            *value = default_;
        return RegistryStatus::kOk;
    }
    // The default value is text, so asking for it as a number is a type error rather than a
    // missing value.
    RegistryStatus getDword(const std::u16string& name, std::uint32_t*) const override {
        return name.empty() && hasDefault_ ? RegistryStatus::kWrongType : RegistryStatus::kNotFound;
    }
    RegistryStatus setString(const std::u16string&, const std::u16string&) override {
        return RegistryStatus::kAccessDenied;
    }
    RegistryStatus setDword(const std::u16string&, std::uint32_t) override { return RegistryStatus::kAccessDenied; }
    RegistryStatus deleteValue(const std::u16string&) override { return RegistryStatus::kAccessDenied; }
    RegistryStatus subkeyNames(std::vector<std::u16string>* names) const override {
        names->clear();
        return RegistryStatus::kOk;
    }
    RegistryStatus values(std::vector<RegistryValue>* out) const override {
        out->clear();
        // The single entry keeps the name RegistryValue starts with; only its text is filled in.
        if (hasDefault_) {
            RegistryValue v;
            v.text = default_;
            out->push_back(v);
        }
        return RegistryStatus::kOk;
    }

private:
    std::u16string default_;
    bool hasDefault_;
};

// Puts the desktop's answers behind a store. openKey asks the store first and consults the desktop
// only for a read of the classes root that the store does not know; the other calls go straight to
// the store, so nothing is ever written to the desktop's side.
class DesktopClassesRegistry : public Registry {
public:
    explicit DesktopClassesRegistry(std::unique_ptr<Registry> store) : store_(std::move(store)) {}

    RegistryStatus openKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                           std::unique_ptr<RegistryKey>* key) override {
        const RegistryStatus status = store_->openKey(root, path, rights, key);
        // Errors other than "not found" are passed on as they are, and an open for writing never
        // gets a read-only DesktopKey in place of a real key.
        if (status != RegistryStatus::kNotFound || root != RegistryRoot::kClassesRoot || (rights & kRegistryWrite))
            return status;
        std::vector<std::u16string> parts;
        if (!splitRegistryPath(path, &parts))
            return status;
        // An extension key: ".png" is answered with a key whose default value is its MIME type,
        // such as "image/png". A lone "." is too short to count. An unknown extension, or a type
        // that does not convert to UTF-16, keeps the store's "not found".
        if (parts.size() == 1 && parts[0].size() > 1 && parts[0][0] == u'.') {
            const std::string type = mimeTypeOfExtension(utf16ToUtf8(parts[0]));
            std::u16string wide;
            if (type.empty() || !utf8ToUtf16(type, wide))
                return status;
            // The key pointer may be null, in which case only the status tells the caller that the
            // key exists.
            if (key)
                *key = std::make_unique<DesktopKey>(wide, true);
            return RegistryStatus::kOk;
        }
        // Matches exactly three parts, such as "image/png", "shell" and "print". The slash test
        // tells a MIME type from other class names and spares them the reading of the CUPS files.
        // The shorter paths "image/png" and "image/png" with "shell" are not answered.
        if (parts.size() == 3 && registryNamesEqual(parts[1], u"shell") && registryNamesEqual(parts[2], u"print") &&
            parts[0].find(u'/') != std::u16string::npos && cupsConvertsType(utf16ToUtf8(parts[0]))) {
            if (key)
                *key = std::make_unique<DesktopKey>(std::u16string(), false);
            // This key has no default value: its existence is the whole answer, and getString on
            // it returns kNotFound.
            return RegistryStatus::kOk;
        }
        return status;
    }

    RegistryStatus createKey(RegistryRoot root, const std::u16string& path, std::uint32_t rights,
                             std::unique_ptr<RegistryKey>* key) override {
        return store_->createKey(root, path, rights, key);
    }
    RegistryStatus deleteTree(RegistryRoot root, const std::u16string& path) override {
        return store_->deleteTree(root, path);
    }
    // Exports what the store holds; the keys answered from MIME and CUPS files do not appear in
    // the text.
    RegistryStatus exportText(const RegistryRoot* root, const std::u16string& path,
                              std::string* text) const override {
        return store_->exportText(root, path, text);
    }
    std::string lastError() const override { return store_->lastError(); }

private:
    std::unique_ptr<Registry> store_;
};

}  // namespace

// Takes ownership of the store, which must not be null because every method calls through it.
std::unique_ptr<Registry> createDesktopClassesRegistry(std::unique_ptr<Registry> store) {
    return std::make_unique<DesktopClassesRegistry>(std::move(store));
}

}  // namespace zelplatform
