// The user's mail client through Simple MAPI: "MAPISendMail" of
// "MAPI32.DLL", looked up for each message and released after it, shows
// the client's compose window with the files attached and no recipients,
// and returns when the user has sent or discarded the message.

#include "mail_mapi.h"

#include "zelplatform/shared_library.h"

#include "wide_text.h"

#include <windows.h>

#include <mapi.h>

#include <exception>
#include <string>
#include <vector>

namespace zelplatform {

namespace {

// The longest 8-bit path a client takes; a longer one cut to fit would
// name another file.
constexpr std::size_t kMaxPathBytes = 259;
// No position in the note text for the attachment.
constexpr ULONG kNoPosition = 0xFFFFFFFF;

std::wstring_view fileNameOf(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

// The path as the client gets it, or empty when it has no faithful 8-bit
// form of at most 259 bytes.
std::string attachableName(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos)
        return std::string();
    AnsiText name = ansiOf(path);
    if (name.lossy || name.text.size() > kMaxPathBytes)
        return std::string();
    return std::move(name.text);
}

char* textOrNone(std::string& text) { return text.empty() ? nullptr : &text[0]; }

class MapiMailClient : public MailClient {
public:
    explicit MapiMailClient(std::string library) : library_(std::move(library)) {}

    MailResult send(const MailMessage& message) override {
        MailResult result;
        try {
            // Released on every way out, an exception's too.
            const std::unique_ptr<SharedLibrary> mapi = SharedLibrary::load(library_);
            const auto sendMail =
                mapi ? reinterpret_cast<LPMAPISENDMAIL>(mapi->symbol("MAPISendMail")) : nullptr;
            if (!sendMail) {
                result.outcome = MailOutcome::kNoClient;
                result.detail = "there is no Simple MAPI mail client";
                return result;
            }
            // Each name in a buffer of its own length; the descriptors by
            // the structure's own size (40 bytes in a 64-bit build).
            std::vector<std::string> names;
            std::wstring firstAttached;
            for (const std::u16string& attachment : message.attachments) {
                const std::wstring path = wideOf(attachment);
                std::string name = attachableName(path);
                if (name.empty()) {
                    result.leftOut.push_back(attachment);
                    continue;
                }
                if (names.empty())
                    firstAttached = path;
                names.push_back(std::move(name));
            }
            if (names.empty()) {
                result.outcome = MailOutcome::kFailed;
                result.detail = "no file could be attached";
                return result;
            }
            std::vector<MapiFileDesc> files(names.size());  // zeroed: reserved, flags, type
            for (std::size_t i = 0; i < names.size(); ++i) {
                files[i].nPosition = kNoPosition;
                files[i].lpszPathName = &names[i][0];
                files[i].lpszFileName = &names[i][0];
            }
            // Subject and note are only read: where the code page lacks a
            // character they get its best form, which names no file.
            std::string subject;
            if (message.subject.empty() || message.subjectIsFirstFileName)
                subject = bestAnsiOf(fileNameOf(firstAttached));
            else
                subject = bestAnsiOf(wideOf(message.subject));
            std::string note = bestAnsiOf(wideOf(message.body));

            MapiMessage mail{};
            mail.lpszSubject = textOrNone(subject);
            mail.lpszNoteText = textOrNone(note);
            mail.nFileCount = ULONG(files.size());
            mail.lpFiles = files.data();
            const ULONG code = sendMail(0, 0, &mail, MAPI_LOGON_UI | MAPI_DIALOG, 0);
            if (code == SUCCESS_SUCCESS) {
                result.outcome = MailOutcome::kFinished;
            } else if (code == MAPI_USER_ABORT) {
                result.outcome = MailOutcome::kCancelled;
            } else {
                result.outcome = MailOutcome::kFailed;
                result.detail = "MAPISendMail failed with code " + std::to_string(code);
            }
        } catch (const std::exception& e) {
            result.outcome = MailOutcome::kFailed;
            result.detail = e.what();
        } catch (...) {
            result.outcome = MailOutcome::kFailed;
            result.detail = "the mail hand-off failed";
        }
        return result;
    }

private:
    std::string library_;
};

}  // namespace

std::unique_ptr<MailClient> createMapiMailClient(const std::string& library) {
    return std::make_unique<MapiMailClient>(library);
}

std::unique_ptr<MailClient> createSystemMailClient() { return createMapiMailClient("MAPI32.DLL"); }

}  // namespace zelplatform
