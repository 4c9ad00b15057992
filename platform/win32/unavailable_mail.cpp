// No mail client behind the mail interface yet: the menu's mail command
// reports that nothing could take the message.

#include "zelplatform/mail.h"

namespace zelplatform {

namespace {

class NoMailClient : public MailClient {
public:
    MailResult send(const MailMessage&) override {
        MailResult result;
        result.outcome = MailOutcome::kNoClient;
        result.detail = "there is no mail client in this build";
        return result;
    }
};

}  // namespace

std::unique_ptr<MailClient> createDesktopMailClient(ProcessRunner&, int) { return std::make_unique<NoMailClient>(); }

std::unique_ptr<MailClient> createSystemMailClient() { return std::make_unique<NoMailClient>(); }

}  // namespace zelplatform
