#pragma once
// Test helpers: a session with its page file in a private temporary
// directory, and ownership of thrown library exceptions.

#include <string>

#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"

namespace TessaTest {

// A scratch directory removed (with its contents) on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Initializes the process-wide session on construction and terminates it
// on destruction. Codecs registered through it are not owned.
class TestSession {
 public:
  explicit TestSession(int64_t pageFileLimit = 0);
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  Tessa::TESSASession& operator*() const { return *session_; }
  Tessa::TESSASession* operator->() const { return session_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  Tessa::TESSASession* session_ = nullptr;
};

// Runs `f` and answers the code of the library exception it throws (the
// exception is deleted), or -1 when nothing was thrown. `message`, when
// given, receives the exception's text.
template <class Exception = Tessa::TESSACodedException, class F>
int32_t thrownCode(F&& f, std::string* message = nullptr) {
  try {
    f();
  } catch (Tessa::TESSAException* e) {
    std::unique_ptr<Tessa::TESSAException> owned(e);
    if (message) *message = e->text();
    auto* coded = dynamic_cast<Exception*>(e);
    return coded ? coded->code() : -2;
  }
  return -1;
}

// Writes bytes to a file.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace TessaTest
