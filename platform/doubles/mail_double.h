#pragma once

// A mail client for tests: records every message and answers a prepared
// outcome.

#include "zelplatform/mail.h"

#include <vector>

namespace zelplatform {

class RecordingMailClient : public MailClient {
public:
    MailResult answer = [] {
        MailResult r;
        r.outcome = MailOutcome::kFinished;
        return r;
    }();
    std::vector<MailMessage> sent;

    MailResult send(const MailMessage& message) override {
        sent.push_back(message);
        return answer;
    }
};

}  // namespace zelplatform
