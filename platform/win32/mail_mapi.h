#pragma once

// The Simple MAPI mail client of the Windows build, with the library that
// answers "MAPISendMail" named: "MAPI32.DLL" for the system's client, a
// double of the tests otherwise.

#include "zelplatform/mail.h"

#include <memory>
#include <string>

namespace zelplatform {

std::unique_ptr<MailClient> createMapiMailClient(const std::string& library);

}  // namespace zelplatform
