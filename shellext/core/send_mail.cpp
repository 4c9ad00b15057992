#include "zelshell/mail.h"

#include "zelshell/resource_ids.h"

#include <new>

namespace ZELShell {

namespace {

bool hasLoneSurrogate(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
        else if (c >= 0xD800 && c < 0xE000)
            return true;
    }
    return false;
}

std::u16string text(const zelplatform::ResourceLibrary* resources, std::uint32_t id) {
    return resources ? resources->loadString(id) : std::u16string();
}

std::u16string fileName(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

}  // namespace

zelplatform::MailOutcome SendPackagesByMail(const std::vector<std::u16string>& paths, const std::u16string* subject,
                                            zelplatform::MailClient& client, zelplatform::UserInterface& ui,
                                            const zelplatform::ResourceLibrary* resources) {
    using zelplatform::MailOutcome;
    try {
        if (paths.empty()) {
            ui.showMessage(text(resources, kStringNothingToMail));
            return MailOutcome::kFailed;
        }
        zelplatform::MailMessage message;
        message.body = text(resources, kStringMailNote);
        for (const std::u16string& path : paths) {
            // A name with no faithful form names no file: it is left out.
            if (path.empty() || hasLoneSurrogate(path)) {
                ui.showMessage(text(resources, kStringCannotAttachFile) + path);
                continue;
            }
            message.attachments.push_back(path);
        }
        if (message.attachments.empty())
            return MailOutcome::kFailed;
        message.subjectIsFirstFileName = !subject || subject->empty();
        message.subject = message.subjectIsFirstFileName ? fileName(message.attachments.front()) : *subject;
        const zelplatform::MailResult result = client.send(message);
        for (const std::u16string& leftOut : result.leftOut)
            ui.showMessage(text(resources, kStringCannotAttachFile) + leftOut);
        return result.outcome;
    } catch (...) {
        return MailOutcome::kFailed;
    }
}

}  // namespace ZELShell
