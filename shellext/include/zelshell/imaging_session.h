#pragma once

// The process-wide imaging session with every codec of the build, set up
// once before any image is opened and shut down when the process (or the
// module) is done with it.

#include <memory>
#include <string>

namespace Tessa {
class CodecList;
}

namespace ZELShell {

class ImagingSession {
public:
    // Reserves a page file in the temporary folder, starts the session and
    // registers the codecs in identification order. When the session cannot
    // start (no writable temporary folder) the object still exists, no
    // image decodes and thumbnails fall back.
    ImagingSession();
    // Ends the session, removes the page file, then deletes the codecs.
    ~ImagingSession();
    ImagingSession(const ImagingSession&) = delete;
    ImagingSession& operator=(const ImagingSession&) = delete;

    bool started() const { return started_; }

private:
    std::string pageFile_;
    std::unique_ptr<Tessa::CodecList> codecs_;
    bool started_ = false;
};

}  // namespace ZELShell
