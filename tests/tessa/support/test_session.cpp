/*
 * Creates scratch directories and keeps the session's page file in one of them; terminate() runs
 * in the destructor's body, before the directory member is destroyed and removes its files.
 */
#include "test_session.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace TessaTest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessa-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
  path_ = name.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TestSession::TestSession(int64_t pageFileLimit) {
  session_ = Tessa::TESSASession::initialize(
      Tessa::FileSpecifier::forPath(dir_.file("IMG0001.tmp")), pageFileLimit);
}

TestSession::~TestSession() { Tessa::TESSASession::terminate(); }

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace TessaTest
