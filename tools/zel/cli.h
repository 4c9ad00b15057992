#pragma once

// What every subcommand of the zel tool shares: exit codes, the shape of
// error messages.

#include <string>

namespace zeltool {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitFailure = 1,  // the work failed
    kExitUsage = 2,    // the command line was wrong
};

// "zel: FILE: message" on standard error.
void ReportFileError(const std::string& file, const std::string& message);

// "zel SUBCOMMAND: message" and a pointer to --help on standard error;
// answers kExitUsage.
int ReportUsageError(const std::string& subcommand, const std::string& message);

// Writing `output` would replace the file `input` (the same file by device
// and inode): says so, naming the input, and answers true.
bool RefuseOutputThatIsInput(const std::string& input, const std::string& output);

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix);

}  // namespace zeltool
