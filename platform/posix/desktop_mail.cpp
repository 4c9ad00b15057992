/*
 * Hands a message to the desktop's mail program by running xdg-email with the subject, body and
 * attachments as arguments. An attachment whose path holds a character that isPlainMailPath
 * refuses is first copied under a plain name into a private folder in the user's cache. The copies
 * stay after send returns, since the mail program may still need them, and a later hand-off that
 * makes copies removes the old ones. Files that cannot be attached are listed in the result, and
 * the way the process ended decides the outcome.
 */
#include "zelplatform/mail.h"
#include "zelplatform/random.h"

#include "../common/utf16_to_utf8.h"
#include "../common/utf8_to_utf16.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelplatform {

namespace {

// xdg-email's exit status when no mail client can be found.
constexpr int kNoClientStatus = 3;
// Copies older than this are removed before the next hand-off.
constexpr std::time_t kCopyLifetimeSeconds = 7 * 24 * 3600;

// Creates each missing folder along the path: for "/a/b/c" it tries "/a", "/a/b" and "/a/b/c". The
// search starts at index 1 to step over the leading slash. Parents that already exist keep their
// rights.
bool makeOwnerOnlyDirs(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string dir = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    // The last folder must be ours alone and no link.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // mkdir leaves an existing folder's mode alone, so wider rights from earlier are narrowed
    // here.
    return ::chmod(path.c_str(), 0700) == 0;
}

// An empty result means there is no absolute place for copies; attachments that need one are then
// left out.
std::string cacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/zel/mail";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/zel/mail";
    return std::string();
}

// Empties a folder before removing it, because rmdir refuses one with contents. lstat sees a link
// as a link, so a link to a folder is unlinked and its target is not entered. Failures are
// ignored.
void removeTree(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "/" + name;
            struct stat st;
            if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                removeTree(child);
            else
                ::unlink(child.c_str());
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

// Looks only at folders directly inside the given one. A folder's write time moves when a file is
// created in it, so its age counts from the last entry added or removed.
void removeOldCopies(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    const std::time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        const std::string child = folder + "/" + name;
        if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && now - st.st_mtime > kCopyLifetimeSeconds)
            removeTree(child);
    }
    ::closedir(d);
}

// Turns the last part of a path into a name that passes isPlainMailPath: "/tmp/a,b.pdf" becomes
// "a_b.pdf". Bytes of non-ASCII UTF-8 characters are kept.
std::string plainName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    std::string out;
    for (char c : name)
        out += (isPlainMailPath(std::string(1, c)) && c != '/') ? c : '_';
    // A path ending in a slash has an empty last part, and "." or ".." would name a folder instead
    // of a new file.
    if (out.empty() || out == "." || out == "..")
        out = "attachment";
    if (out[0] == '-')
        out[0] = '_';
    return out;
}

// Copies the bytes to a new file that only the owner can read. On failure the partial target is
// removed, so a true result means a complete copy.
bool copyFile(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL makes the open fail if anything already has this name, so no existing file is
    // overwritten.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may take fewer bytes than asked, so the loop goes on from where it stopped.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so that counts as a failed copy too.
    if (::close(out) != 0)
        ok = false;
    if (!ok)
        ::unlink(to.c_str());
    return ok;
}

class DesktopMailClient : public MailClient {
public:
    DesktopMailClient(ProcessRunner& runner, int detachSeconds) : runner_(runner), detachSeconds_(detachSeconds) {}

    MailResult send(const MailMessage& message) override {
        MailResult result;
        std::vector<std::string> arguments = {"xdg-email", "--utf8"};
        arguments.push_back("--subject");
        arguments.push_back(utf16ToUtf8(message.subject));
        arguments.push_back("--body");
        arguments.push_back(utf16ToUtf8(message.body));
        std::string copies;  // the folder of this hand-off's copies, made when needed
        std::size_t attached = 0;
        for (const std::u16string& wide : message.attachments) {
            std::string path = utf16ToUtf8(wide);
            // A lone surrogate has no UTF-8 form, so the converted text would not name the same
            // file. Relative paths are refused as well.
            if (hasLoneSurrogate(wide) || path.empty() || path[0] != '/') {
                result.leftOut.push_back(wide);
                continue;
            }
            if (!isPlainMailPath(path)) {
                // The folder is made once, for the first file that needs it. If that fails, copies
                // stays empty and the next such file tries again.
                if (copies.empty())
                    copies = makeCopyFolder();
                const std::string copy = copies.empty() ? std::string() : copies + "/" + uniqueName(copies, path);
                // The new name is plain, but the cache folder's own path may not be, for example
                // with a comma in it, so the whole path is checked.
                if (copy.empty() || !isPlainMailPath(copy) || !copyFile(path, copy)) {
                    result.leftOut.push_back(wide);
                    continue;
                }
                path = copy;
            }
            arguments.push_back("--attach");
            arguments.push_back(path);
            ++attached;
        }
        // If files were asked for and none could be attached, no mail window is opened. When only
        // some are missing, the hand-off goes on and leftOut names them.
        if (attached == 0 && !message.attachments.empty()) {
            result.outcome = MailOutcome::kFailed;
            result.detail = "no file could be attached";
            return result;
        }
        ProcessRequest request;
        request.arguments = arguments;
        request.captureOutput = false;
        request.detachAfterSeconds = detachSeconds_;
        const ProcessResult ran = runner_.run(request);
        switch (ran.state) {
        case ProcessResult::State::kDetached:
            result.outcome = MailOutcome::kHandedOver;
            break;
        case ProcessResult::State::kExited:
            if (ran.exitStatus == 0)
                result.outcome = MailOutcome::kHandedOver;
            else if (ran.exitStatus == kNoClientStatus)
                result.outcome = MailOutcome::kNoClient;
            else
                result.detail = "xdg-email ended with status " + std::to_string(ran.exitStatus);
            break;
        case ProcessResult::State::kNotStarted:
            result.outcome = MailOutcome::kNoClient;
            result.detail = ran.error;
            break;
        // Sets only the detail; the outcome keeps the value MailResult starts with.
        default:
            result.detail = "xdg-email did not end normally";
            break;
        }
        return result;
    }

private:
    // The base folder is checked before old copies are deleted in it. The final mkdir does not
    // accept an existing folder, so each hand-off gets a fresh one. An empty result means failure.
    std::string makeCopyFolder() {
        const std::string base = cacheFolder();
        if (base.empty() || !makeOwnerOnlyDirs(base))
            return std::string();
        removeOldCopies(base);
        const std::string name = randomHex(8);
        if (name.empty())
            return std::string();
        const std::string folder = base + "/" + name;
        if (::mkdir(folder.c_str(), 0700) != 0)
            return std::string();
        return folder;
    }

    // Two sources may map to one plain name: later ones get a number.
    static std::string uniqueName(const std::string& folder, const std::string& path) {
        // The sources "a,b.pdf" and "a'b.pdf" both give "a_b.pdf"; the second becomes "1_a_b.pdf".
        // This relies on send finishing each copy before it asks for the next name.
        const std::string name = plainName(path);
        std::string candidate = name;
        for (int n = 1; ::access((folder + "/" + candidate).c_str(), F_OK) == 0; ++n)
            candidate = std::to_string(n) + "_" + name;
        return candidate;
    }

    // Held by reference: the runner must outlive this client.
    ProcessRunner& runner_;
    int detachSeconds_;
};

}  // namespace

// The unsigned type matters: as negative chars, UTF-8 bytes above 0x7F would fall below 0x20 and
// be refused. Spaces pass, and so does an empty path, which send rejects separately.
bool isPlainMailPath(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F || c == ',' || c == '"' || c == '\'' || c == '\\')
            return false;
    return true;
}

std::unique_ptr<MailClient> createDesktopMailClient(ProcessRunner& runner, int detachSeconds) {
    return std::make_unique<DesktopMailClient>(runner, detachSeconds);
}

namespace {

// The desktop client with the runner it hands its programs to.
class OwnRunnerMailClient : public MailClient {
public:
    OwnRunnerMailClient() : runner_(createProcessRunner()), client_(createDesktopMailClient(*runner_)) {}
    MailResult send(const MailMessage& message) override { return client_->send(message); }

private:
    // Declared before client_ so that it is built first and destroyed last, since the client keeps
    // a reference to it.
    std::unique_ptr<ProcessRunner> runner_;
    std::unique_ptr<MailClient> client_;
};

}  // namespace

std::unique_ptr<MailClient> createSystemMailClient() { return std::make_unique<OwnRunnerMailClient>(); }

}  // namespace zelplatform
