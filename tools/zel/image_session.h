#pragma once

// The imaging session of one zel image command: the session with its page
// file in the temporary folder, and every codec of the build registered.

#include <memory>
#include <string>

#include "tessa/codecs/CodecList.h"
#include "tessa/session/exceptions.h"

namespace zeltool {

class ImagingSession {
public:
    // Answers null with the reason in `error` when the session cannot start.
    static std::unique_ptr<ImagingSession> start(std::string& error);
    ~ImagingSession();
    ImagingSession(const ImagingSession&) = delete;
    ImagingSession& operator=(const ImagingSession&) = delete;

    const Tessa::CodecList& codecs() const { return codecs_; }

private:
    ImagingSession() = default;
    Tessa::CodecList codecs_;
};

// What went wrong, in words, for a library exception, which the call
// deletes. Reports whose text names only the failing operation are told
// by their kind and code instead.
std::string TakeMessage(Tessa::TESSAException* e);

}  // namespace zeltool
