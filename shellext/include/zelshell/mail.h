#pragma once

// Mailing packages: the files go as attachments of a new message in the
// user's mail client, with the note text (string 106), a subject, and no
// recipients; the user finishes the message there.

#include "zelplatform/mail.h"
#include "zelplatform/resource_library.h"
#include "zelplatform/ui.h"

#include <string>
#include <vector>

namespace ZELShell {

// Hands `paths` to `client`. The subject is `subject` or, when that is
// null or empty, the file name of the first attached file. An empty list
// shows message 117 and calls nothing; a path that cannot be attached
// shows message 121 followed by the path and is left out; with none left,
// nothing is sent (kFailed). Answers the client's outcome: callers delete
// mailed files only when mailClientIsDone() says the client is done with
// them. Never throws.
zelplatform::MailOutcome SendPackagesByMail(const std::vector<std::u16string>& paths, const std::u16string* subject,
                                            zelplatform::MailClient& client, zelplatform::UserInterface& ui,
                                            const zelplatform::ResourceLibrary* resources);

}  // namespace ZELShell
