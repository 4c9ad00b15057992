#pragma once

// Handing a new message to the user's mail client: its compose window
// opens with the attachments, a subject and a note text, and no
// recipients; the user finishes it there.

#include "zelplatform/process.h"

#include <memory>
#include <string>
#include <vector>

namespace zelplatform {

struct MailMessage {
    std::u16string subject;
    std::u16string body;
    std::vector<std::u16string> attachments;  // absolute paths
    // The subject is the first attachment's file name, not the caller's: a
    // client that leaves that file out names the first one it attaches.
    bool subjectIsFirstFileName = false;
};

enum class MailOutcome {
    kFinished,    // the client returned after the user sent the message
    kCancelled,   // the client returned after the user discarded it
    kHandedOver,  // the client has it; whether it is sent is not known
    kNoClient,    // there is no mail client to hand it to
    kFailed,      // the hand-off failed
};

const char* mailOutcomeName(MailOutcome outcome);

// Only after these may a caller delete the files it mailed: the client is
// done with them.
inline bool mailClientIsDone(MailOutcome outcome) {
    return outcome == MailOutcome::kFinished || outcome == MailOutcome::kCancelled;
}

struct MailResult {
    MailOutcome outcome = MailOutcome::kFailed;
    // Attachments that could not be handed over safely and were left out.
    std::vector<std::u16string> leftOut;
    std::string detail;  // for a message when it failed
};

// A Simple MAPI backend (the Windows build) allocates its file
// descriptors by the structure's size, and treats a path whose 8-bit form
// is lossy (best-fit or default characters) as one it cannot attach.
class MailClient {
public:
    virtual ~MailClient() = default;
    virtual MailResult send(const MailMessage& message) = 0;
};

// The desktop's mail client through "xdg-email", run from an argument
// vector through `runner` (which must outlive the client). A path that
// xdg-email could garble into another file's name (a comma, quote,
// backslash or control character; some clients get the attachments as one
// quoted, comma-separated list) goes as a copy with a plain name from an
// owner-only folder under $XDG_CACHE_HOME/zel/mail, or is left out when
// no such copy can be made. xdg-email returns before the user sends, or,
// when it starts the client itself, stays until the client ends: after
// `detachSeconds` it is left to run and the message counts as handed over.
std::unique_ptr<MailClient> createDesktopMailClient(ProcessRunner& runner, int detachSeconds = 5);

// The platform's own hand-off, with what it needs: the desktop's mail
// client above (through a runner of its own), or Simple MAPI on Windows.
std::unique_ptr<MailClient> createSystemMailClient();

// Whether xdg-email hands `path` on unchanged to every client.
bool isPlainMailPath(const std::string& path);

}  // namespace zelplatform
