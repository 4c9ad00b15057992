#pragma once

// A user interface for tests: the save dialog gives a prepared answer, and
// every message and every file opened is recorded.

#include "zelplatform/ui.h"

#include <optional>
#include <string>
#include <vector>

namespace zelplatform {

class RecordingUserInterface : public UserInterface {
public:
    // The path the save dialog answers; none means the user cancels.
    std::optional<std::u16string> saveAnswer;
    bool openSucceeds = true;

    std::vector<std::u16string> dialogTitles;
    std::vector<std::u16string> proposals;
    std::vector<std::u16string> messages;
    std::vector<std::u16string> opened;

    bool chooseSaveFile(const std::u16string& title, const std::u16string& proposal,
                        std::u16string* chosen) override {
        dialogTitles.push_back(title);
        proposals.push_back(proposal);
        if (!saveAnswer)
            return false;
        if (chosen)
            *chosen = *saveAnswer;
        return true;
    }
    void showMessage(const std::u16string& text) override { messages.push_back(text); }
    bool openWithRegisteredProgram(const std::u16string& path) override {
        opened.push_back(path);
        return openSucceeds;
    }
};

}  // namespace zelplatform
