/*
 * Lists printers and submits files by running the CUPS command line tools and reading what they
 * print. Callers know a printer by its display name while the commands need the queue name, so
 * listing asks for the details of each queue and keeps both. The default queue is looked up when
 * first needed and then held in the object, under the same lock as the queries. Commands go
 * through a CommandRunner given at construction; createSystemPrinters supplies one that starts
 * real processes.
 */
#include "zelplatform/printers.h"
#include "zelplatform/process.h"

#include "../common/utf16_to_utf8.h"
#include "../common/utf8_to_utf16.h"

#include <map>
#include <mutex>
#include <optional>

namespace zelplatform {

namespace {

std::string narrow(const std::u16string& text) { return utf16ToUtf8(text); }

// Text that is not valid UTF-8 gives an empty string, not a partly converted one.
std::u16string wide(const std::string& text) {
    std::u16string out;
    if (!utf8ToUtf16(text, out))
        return std::u16string();
    return out;
}

// Drops empty lines and a carriage return at the end of a line: "a\r\n\nb" gives "a" and "b". The
// last line needs no newline.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
        start = end + 1;
    }
    return out;
}

// "lpoptions -p" prints name=value pairs separated by spaces; a value with
// spaces is quoted ('...' or "...") or has its spaces escaped.
std::map<std::string, std::string> parseQueueOptions(const std::string& text) {
    std::map<std::string, std::string> options;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
            ++i;
        std::string token;
        // Tells an empty quoted token from the end of the text, since token is empty in both
        // cases.
        bool any = false;
        while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r') {
            any = true;
            const char c = text[i++];
            if (c == '\\' && i < n) {
                token += text[i++];
            } else if (c == '\'' || c == '"') {
                // Quotes may open in the middle of a token and are not kept: printer-info='Front
                // Desk' becomes the single token printer-info=Front Desk. The other kind of quote
                // inside is ordinary text.
                while (i < n && text[i] != c) {
                    // A backslash makes the next character literal, so an escaped quote does not
                    // end the value.
                    if (text[i] == '\\' && i + 1 < n)
                        ++i;
                    token += text[i++];
                }
                if (i < n)
                    ++i;  // the closing quote
            } else {
                token += c;
            }
        }
        if (!any)
            break;
        const std::size_t equals = token.find('=');
        // Splits at the first equals sign, so a value may contain more of them. A token without
        // one is dropped, and a repeated name keeps its last value.
        if (equals != std::string::npos)
            options[token.substr(0, equals)] = token.substr(equals + 1);
    }
    return options;
}

class CupsPrinterSystem : public PrinterSystem {
public:
    explicit CupsPrinterSystem(CommandRunner run) : run_(std::move(run)) {}

    // True with an empty name means that there is no default; false means that it could not be
    // found out.
    bool defaultPrinter(std::u16string* name) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (!loadDefault())
            return false;
        if (defaultQueue_->empty()) {
            name->clear();
            return true;
        }
        Queue queue;
        if (!describe(*defaultQueue_, &queue))
            return false;
        *name = queue.name;
        return true;
    }

    // Changes only the default held in this object and runs no command to alter the system's. An
    // empty name clears it, after which printFile fails until another is set. An unknown name
    // leaves the old choice; if two queues share a display name, the first listed wins.
    bool setDefaultPrinter(const std::u16string& name) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (name.empty()) {
            defaultQueue_ = std::string();
            return true;
        }
        std::vector<Queue> queues;
        if (!listQueues(&queues))
            return false;
        for (const Queue& q : queues)
            if (q.name == name) {
                defaultQueue_ = q.queue;
                return true;
            }
        return false;
    }

    bool driverName(const std::u16string& printer, std::u16string* driver) override {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<Queue> queues;
        if (!listQueues(&queues))
            return false;
        for (const Queue& q : queues)
            if (q.name == printer) {
                *driver = q.driver;
                return true;
            }
        return false;
    }

    bool listPrinters(std::vector<PrinterEntry>* printers) override {
        std::lock_guard<std::mutex> hold(lock_);
        std::vector<Queue> queues;
        if (!listQueues(&queues))
            return false;
        printers->clear();
        for (const Queue& q : queues)
            printers->push_back(PrinterEntry{q.name, q.driver});
        return true;
    }

    bool printFile(const std::string& path, const std::u16string& title) override {
        // The queue name is copied under the lock and lp runs after its release, so a slow
        // submission does not hold up other calls.
        std::string queue;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (!loadDefault() || defaultQueue_->empty())
                return false;
            queue = *defaultQueue_;
        }
        // The "--" ends the options, so a path that begins with a dash is still taken as a file.
        return run_({"lp", "-d", queue, "-t", narrow(title), "--", path}, nullptr) == 0;
    }

private:
    // The queue field goes into commands; name is what callers see and compare with. driver is
    // empty when the queue reports no model.
    struct Queue {
        std::string queue;
        std::u16string name;
        std::u16string driver;
    };

    // The user's default, read once; later changes are this process's own.
    bool loadDefault() {
        if (defaultQueue_)
            return true;
        std::string out;
        // The message is matched in English, so the runner has to use the C locale and deliver
        // output even when the command fails. Any other failure leaves defaultQueue_ unset, and
        // the next call asks again.
        if (run_({"lpstat", "-d"}, &out) != 0) {
            // Without any default lpstat may also fail; what it printed tells.
            if (out.find("no system default") == std::string::npos)
                return false;
        }
        const std::string marker = "system default destination:";
        std::string queue;
        for (const std::string& line : lines(out)) {
            const std::size_t at = line.find(marker);
            if (at == std::string::npos)
                continue;
            // "system default destination: Office" leaves "Office" once the blanks are trimmed.
            // With no such line the queue stays empty, which is stored as having no default.
            queue = line.substr(at + marker.size());
            while (!queue.empty() && (queue.front() == ' ' || queue.front() == '\t'))
                queue.erase(queue.begin());
            while (!queue.empty() && (queue.back() == ' ' || queue.back() == '\t'))
                queue.pop_back();
        }
        defaultQueue_ = queue;
        return true;
    }

    bool describe(const std::string& queue, Queue* out) {
        std::string text;
        if (run_({"lpoptions", "-p", queue}, &text) != 0)
            return false;
        const std::map<std::string, std::string> options = parseQueueOptions(text);
        out->queue = queue;
        auto info = options.find("printer-info");
        // A queue without a description, or with an empty one, is shown under its queue name.
        out->name = wide(info != options.end() && !info->second.empty() ? info->second : queue);
        auto model = options.find("printer-make-and-model");
        out->driver = model != options.end() ? wide(model->second) : std::u16string();
        return true;
    }

    // Runs one command for the list and one more per queue. A queue that cannot be described is
    // left out without failing the whole list.
    bool listQueues(std::vector<Queue>* queues) {
        std::string out;
        if (run_({"lpstat", "-e"}, &out) != 0)
            return false;
        for (const std::string& line : lines(out)) {
            // Queue names hold no spaces; instances ("queue/instance") share their queue's printer.
            if (line.find_first_of(" \t/") != std::string::npos)
                continue;
            Queue q;
            if (describe(line, &q))
                queues->push_back(q);
        }
        return true;
    }

    // Called while lock_ is held, except for printing, so it must not call back into this object.
    CommandRunner run_;
    std::mutex lock_;
    // Without a value the default has not been determined yet; an empty string means it is known
    // that there is none. Guarded by lock_.
    std::optional<std::string> defaultQueue_;
};

}  // namespace

std::unique_ptr<PrinterSystem> createCupsPrinterSystem(CommandRunner run) {
    return std::make_unique<CupsPrinterSystem>(std::move(run));
}

std::unique_ptr<PrinterSystem> createSystemPrinters() {
    // Shared, because a lambda that captured a unique_ptr could not be copied. The runner lives as
    // long as the last copy of the lambda.
    std::shared_ptr<ProcessRunner> runner(createProcessRunner());
    return createCupsPrinterSystem([runner](const std::vector<std::string>& arguments, std::string* output) {
        ProcessRequest request;
        request.arguments = arguments;
        request.environment = {"LC_ALL=C"};
        request.captureOutput = output != nullptr;
        request.timeLimitSeconds = 60;
        const ProcessResult result = runner->run(request);
        if (output)
            *output = result.standardOutput;
        // An end by signal, a time limit or a failed start becomes -1, which the callers treat
        // like any nonzero status.
        return result.state == ProcessResult::State::kExited ? result.exitStatus : -1;
    });
}

}  // namespace zelplatform
