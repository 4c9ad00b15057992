// The desktop hand-off through xdg-email belongs to the POSIX build: here
// it finds no client. The system's client is Simple MAPI (mail_mapi.cpp).

#include "zelplatform/mail.h"

namespace zelplatform {

namespace {

class NoMailClient : public MailClient {
public:
    MailResult send(const MailMessage&) override {
        MailResult result;
        result.outcome = MailOutcome::kNoClient;
        result.detail = "there is no desktop mail client in this build";
        return result;
    }
};

}  // namespace

std::unique_ptr<MailClient> createDesktopMailClient(ProcessRunner&, int) { return std::make_unique<NoMailClient>(); }

}  // namespace zelplatform
