#include "tessa/codec/codec_texts.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "zelplatform/module_location.h"
#include "zelplatform/plain_files.h"
#ifdef _WIN32
#include <memory>

#include "zelplatform/resource_library.h"
#endif

namespace Tessa {

namespace {

// Longer lines are not texts of ours; they are skipped rather than held.
constexpr size_t kMaxTextBytes = 4096;

struct CodecTexts {
  std::mutex mutex;
  std::string overridePath;
  bool loaded = false;
  bool present = false;
  std::map<int32_t, std::string> texts;
#ifdef _WIN32
  // Here the texts are the resource DLL's strings, read as asked for.
  std::unique_ptr<zelplatform::ResourceLibrary> library;
#endif

  void load() {
    loaded = true;
    present = false;
    texts.clear();
#ifdef _WIN32
    library.reset();
    const std::string path = overridePath.empty() ? defaultCodecTextsPath() : overridePath;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dll") == 0) {
      library = zelplatform::loadResourceLibrary(path, nullptr);
      present = library != nullptr;
      return;
    }
#endif
    std::ifstream in(overridePath.empty() ? defaultCodecTextsPath() : overridePath);
    if (!in) return;
    present = true;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#' || line.size() > kMaxTextBytes) continue;
      char* end = nullptr;
      long id = std::strtol(line.c_str(), &end, 10);
      if (end == line.c_str() || id < INT32_MIN || id > INT32_MAX) continue;
      std::string text(end);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      texts[static_cast<int32_t>(id)] = text;
    }
  }
};

CodecTexts& codecTexts() {
  static CodecTexts texts;
  return texts;
}

}  // namespace

std::string defaultCodecTextsPath() {
  std::string dir = zelplatform::directoryOfLoadingBinary();
  if (dir.empty()) dir = ".";
#ifdef _WIN32
  // The resource DLL beside the module.
  return dir + "\\TessaFormatsRes.dll";
#else
  // Beside a tool or the module: bin/../share. The shared library may sit
  // in a deeper library folder, from which the install layout leads there.
  const std::string besideBinary = dir + "/../share/zel/TessaFormatsRes.txt";
#ifdef ZEL_LIBDIR_TO_DATADIR
  if (!zelplatform::isReadableFile(besideBinary)) {
    const std::string fromLibrary = dir + "/" ZEL_LIBDIR_TO_DATADIR "/zel/TessaFormatsRes.txt";
    if (zelplatform::isReadableFile(fromLibrary)) return fromLibrary;
  }
#endif
  return besideBinary;
#endif
}

bool loadCodecText(int32_t id, StringBuffer& out) {
  CodecTexts& t = codecTexts();
  std::lock_guard<std::mutex> hold(t.mutex);
  if (!t.loaded) t.load();
#ifdef _WIN32
  if (t.library) {
    const std::string text =
        id >= 0 && id <= 65535 ? zelplatform::loadStringAsUtf8(*t.library, uint32_t(id)) : std::string();
    out = StringBuffer::fromText(text);
    return !text.empty();
  }
#endif
  auto it = t.texts.find(id);
  if (!t.present || it == t.texts.end()) {
    out = StringBuffer::fromText("");
    return false;
  }
  out = StringBuffer::fromText(it->second);
  return true;
}

void setCodecTextsPath(const std::string& path) {
  CodecTexts& t = codecTexts();
  std::lock_guard<std::mutex> hold(t.mutex);
  t.overridePath = path;
  t.loaded = false;
}

}  // namespace Tessa
