/*
 * Drives a merge from the user's side: it proposes an output name, asks for the real one, merges
 * and opens the result. RunMergeCommand is the outer boundary that turns exceptions into E_FAIL,
 * _runMergeCommand holds the dialogue, and MergePackages runs MergePackageFiles and shows a
 * message for the failures that have one. The resource library may be null; text() then yields an
 * empty string.
 */
#include "zelshell/merge.h"

#include "zelshell/resource_ids.h"
#include "zelplatform/output_files.h"

#include <string>

namespace ZELShell {

using ZELCore::ZELString;

namespace {

std::u16string wide(const ZELString& text) {
    return text.empty() ? std::u16string() : std::u16string(static_cast<const char16_t*>(text));
}

std::u16string text(const zelplatform::ResourceLibrary* resources, std::uint32_t id) {
    return resources ? resources->loadString(id) : std::u16string();
}

// "<folder>merge.zel", or "<folder>merge_<n>.zel" for the first n that is
// free, beside the first selected item.
std::u16string proposeOutput(const std::u16string& firstSelected) {
    // Both separators count and the one found is kept: /a/b.zel gives the folder /a/, and a bare
    // name gives an empty folder.
    const std::size_t separator = firstSelected.find_last_of(u"/\\");
    const std::u16string folder =
        separator == std::u16string::npos ? std::u16string() : firstSelected.substr(0, separator + 1);
    std::u16string candidate = folder + u"merge.zel";
    // If /a/merge.zel and /a/merge_1.zel exist, the loop ends with /a/merge_2.zel.
    for (int n = 1; zelplatform::pathExists(ZELString(candidate.c_str()).toUTF8()); ++n)
        candidate = folder + u"merge_" + wide(ZELString(std::to_string(n).c_str())) + u".zel";
    return candidate;
}

HRESULT _runMergeCommand(const std::vector<ZELString>& selected, zelplatform::UserInterface& ui,
                             const zelplatform::ResourceLibrary* resources);

} // namespace

HRESULT MergePackages(const std::vector<ZELString>& inputs, const ZELString& output,
                          zelplatform::UserInterface& ui,
                          const zelplatform::ResourceLibrary* resources) {
    const MergeOutcome outcome = MergePackageFiles(inputs, output);
    switch (outcome.failure) {
    case MergeFailure::kInputIsOutput:
        ui.showMessage(text(resources, kStringMergeInputIsOutput));
        break;
    case MergeFailure::kPackageLibrary:
        ui.showMessage(text(resources, kStringPackageLibraryError) + u"\n\n" + wide(outcome.message));
        break;
    // An empty input list shows no message; the caller learns of it from the result alone.
    case MergeFailure::kNoInputs:
    case MergeFailure::kNone:
        break;
    }
    return outcome.result;
}

HRESULT RunMergeCommand(const std::vector<ZELString>& selected, zelplatform::UserInterface& ui,
                            const zelplatform::ResourceLibrary* resources) {
    if (selected.empty())
        return E_FAIL;
    // Nothing may leave the component as an exception.
    try {
        return _runMergeCommand(selected, ui, resources);
    } catch (...) {
        // Loading or showing the text may itself throw, so it needs a guard of its own.
        try {
            ui.showMessage(text(resources, kStringPackageLibraryError));
        } catch (...) {
        }
        return E_FAIL;
    }
}

namespace {

HRESULT _runMergeCommand(const std::vector<ZELString>& selected, zelplatform::UserInterface& ui,
                             const zelplatform::ResourceLibrary* resources) {
    const std::u16string proposal = proposeOutput(wide(selected.front()));
    std::u16string chosen;
    // Leaving the dialog without a choice is no error: nothing is merged or shown.
    if (!ui.chooseSaveFile(text(resources, kStringMergeDialogTitle), proposal, &chosen))
        return S_OK;
    const ZELString output(chosen.c_str());
    const HRESULT result = MergePackages(selected, output, ui, resources);
    // The merge writes under the extended name, so the same rule is applied here: for a chosen
    // /a/out the file to open is /a/out.zel.
    if (result == S_OK)
        ui.openWithRegisteredProgram(wide(WithPackageExtension(output)));
    return result;
}

} // namespace

} // namespace ZELShell
