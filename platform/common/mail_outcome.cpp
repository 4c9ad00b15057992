/*
 * Gives each mail outcome a short fixed text; a value outside the enumeration reads as "failed",
 * the same as kFailed.
 */
#include "zelplatform/mail.h"

namespace zelplatform {

const char* mailOutcomeName(MailOutcome outcome) {
    switch (outcome) {
    case MailOutcome::kFinished:
        return "finished";
    case MailOutcome::kCancelled:
        return "cancelled";
    case MailOutcome::kHandedOver:
        return "handed over";
    case MailOutcome::kNoClient:
        return "no client";
    case MailOutcome::kFailed:
        return "failed";
    }
    return "failed";
}

}  // namespace zelplatform
