/*
 * Gives the subcommands one wording for errors on standard error, and return values they can act
 * on directly: an exit code for wrong use, and true when an output must be refused.
 */
#include "cli.h"

#include "zelplatform/output_files.h"

#include <cctype>
#include <cstdio>

namespace zeltool {

void ReportFileError(const std::string& file, const std::string& message) {
    std::fprintf(stderr, "zel: %s: %s\n", file.c_str(), message.c_str());
}

int ReportUsageError(const std::string& subcommand, const std::string& message) {
    std::fprintf(stderr, "zel %s: %s\nTry 'zel %s --help'.\n", subcommand.c_str(), message.c_str(),
                 subcommand.c_str());
    return kExitUsage;
}

bool RefuseOutputThatIsInput(const std::string& input, const std::string& output) {
    if (output == "-" || !zelplatform::outputReplacesInput(input, output))
        return false;
    ReportFileError(input, "is the output " + output + "; nothing was written");
    return true;
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size())
        return false;
    // The size check above keeps this from wrapping: "A.PDF" against ".pdf" starts at 1. An empty
    // suffix matches any text.
    const std::size_t start = text.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[start + i])) !=
            std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

}  // namespace zeltool
