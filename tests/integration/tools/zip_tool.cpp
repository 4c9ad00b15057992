// Writes and reads archives with the library's ZIP classes, so that scripts
// can check them against independent tools.
//
//   zel-ziptool write [--level N] [--password P] [--package MAJOR.MINOR] OUT NAME FILE [NAME FILE ...]
//   zel-ziptool write [--level N] [--password P] [--package MAJOR.MINOR] OUT --list LISTFILE ROOT
//   zel-ziptool cat [--password P] ARCHIVE NAME
//   zel-ziptool read-all [--password P] ARCHIVE LISTFILE
//
// A list file names one entry per line; with `write --list` each is read
// from ROOT/NAME. read-all reads every listed entry and prints the total.

#include "zelcore/ZELException.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELUnzippingInputStream.h"
#include "zelcore/zip/ZELZipFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace ZELCore;

namespace {

// What parse() gathers. args keeps the positional words in order with the archive first; major and
// minor count only when package is true, and level stays -1 when not given.
struct Options {
    int level = -1;
    std::string password;
    bool package = false;
    unsigned major = 0, minor = 0;
    std::vector<std::string> args;
};

int usage()
{
    std::fputs("usage: zel-ziptool write|cat|read-all [options] ARGS\n", stderr);
    return 2;
}

// Starts behind the command word and accepts options anywhere among the positional words. An
// option at the very end without its value is kept as a positional word, and so is --list, which
// write() looks for itself.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--level" && i + 1 < argc)
            o.level = std::atoi(argv[++i]);
        else if (a == "--password" && i + 1 < argc)
            o.password = argv[++i];
        else if (a == "--package" && i + 1 < argc) {
            // Both numbers must convert: "1.2" yields 2 and passes, "1" yields 1 and is refused.
            o.package = std::sscanf(argv[++i], "%u.%u", &o.major, &o.minor) == 2;
            if (!o.package)
                return false;
        } else
            o.args.push_back(a);
    }
    return true;
}

// Blank lines are dropped, so they don't become entries with an empty name. A list that can't be
// opened gives no names.
std::vector<std::string> readList(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

void copyFileInto(const std::string& path, ZELZippingOutputStream& entry)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<char> buf(1 << 16);
    size_t n;
    // Works in 64 KiB pieces, so memory use does not grow with the file: 100000 bytes go out as
    // 65536 and then 34464.
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        entry.write(buf.data(), uint32_t(n));
    std::fclose(in);
}

// All names and paths are collected before the archive object exists, so a malformed command line
// ends in usage() without touching the output.
int write(const Options& o)
{
    if (o.args.size() < 3)
        return usage();
    std::vector<std::pair<std::string, std::string>> entries;
    if (o.args[1] == "--list") {
        if (o.args.size() != 4)
            return usage();
        for (const std::string& name : readList(o.args[2]))
            entries.emplace_back(name, o.args[3] + "/" + name);
    } else {
        // The archive plus complete pairs makes an odd count, such as 5 for two entries; an even
        // count means a name without its file.
        if (o.args.size() % 2 == 0)
            return usage();
        for (size_t i = 1; i + 1 < o.args.size(); i += 2)
            entries.emplace_back(o.args[i], o.args[i + 1]);
    }
    const ZELFile file(o.args[0].c_str());
    // Held through the base class, so the loop below is the same for plain archives and packages.
    std::unique_ptr<ZELZipFileDescriptor> archive;
    if (o.package)
        archive = std::make_unique<ZELToolkit::ZELPackageFileDescriptor>(file, o.level, uint16_t(o.major), uint16_t(o.minor));
    else
        archive = std::make_unique<ZELZipFileDescriptor>(file, o.level);
    archive->open();
    // Entries are written strictly one after another: each is closed before the next begins, and
    // the archive is closed after the last. An exception skips the remaining steps and is reported
    // in main().
    for (const auto& [name, path] : entries) {
        std::unique_ptr<ZELZippingOutputStream> entry(archive->zip(name.c_str(), o.password.c_str()));
        copyFileInto(path, *entry);
        entry->close();
    }
    archive->close();
    return 0;
}

// Reads until read() returns 0 and gives back the number of bytes it delivered. With a null out
// the data is only counted, which is how readAll() uses it.
uint64_t drain(ZELUnzippingInputStream& entry, std::FILE* out)
{
    std::vector<char> buf(1 << 16);
    uint64_t total = 0;
    while (uint32_t n = entry.read(buf.data(), uint32_t(buf.size()))) {
        if (out)
            std::fwrite(buf.data(), 1, n, out);
        total += n;
    }
    return total;
}

int cat(const Options& o)
{
    if (o.args.size() != 2)
        return usage();
    ZELZipFileDescriptor archive(ZELFile(o.args[0].c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    // Declared after the archive, so the entry stream is destroyed before the archive it reads
    // from.
    std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip(o.args[1].c_str(), o.password.c_str()));
    drain(*entry, stdout);
    return 0;
}

int readAll(const Options& o)
{
    if (o.args.size() != 2)
        return usage();
    ZELZipFileDescriptor archive(ZELFile(o.args[0].c_str()), ZELZipFileDescriptor::kReadMode);
    archive.open();
    // One password serves all names. The total is printed only once every entry has been read; an
    // exception on the way leaves stdout empty.
    uint64_t total = 0;
    for (const std::string& name : readList(o.args[1])) {
        std::unique_ptr<ZELUnzippingInputStream> entry(archive.unzip(name.c_str(), o.password.c_str()));
        total += drain(*entry, nullptr);
    }
    std::printf("%llu\n", static_cast<unsigned long long>(total));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    Options o;
    if (!parse(argc, argv, o))
        return usage();
    const std::string command = argv[1];
    // Set before the try block so that both handlers can name the archive; empty when no
    // positional word was given.
    const std::string subject = o.args.empty() ? "" : o.args[0];
    try {
        if (command == "write")
            return write(o);
        if (command == "cat")
            return cat(o);
        if (command == "read-all")
            return readAll(o);
        return usage();
    } catch (const ZELException& e) {
        std::fprintf(stderr, "zel-ziptool: %s: %s (%s)\n", subject.c_str(), ZELString(e.message()).toUTF8().c_str(),
                     ZELString(e.type()).toUTF8().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zel-ziptool: %s: %s\n", subject.c_str(), e.what());
    }
    return 1;
}
