#pragma once
// Numbers written to files and read from them use a point as decimal
// separator whatever the process locale says. While a scope object lives,
// the calling thread formats and scans numbers in the C locale.

namespace zelplatform {

class CNumberScope {
 public:
  CNumberScope();
  ~CNumberScope();
  CNumberScope(const CNumberScope&) = delete;
  CNumberScope& operator=(const CNumberScope&) = delete;

 private:
  void* previous_;  // the backend's record of the thread's locale
};

}  // namespace zelplatform
