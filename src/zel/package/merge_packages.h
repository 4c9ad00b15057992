#pragma once

// Merging packages: every non-global section of every input, in input
// order, into one new package marked with fixed version properties.

#include "zel/package/writer/ZELPackageWriter.h"
#include "zelcore/ZELString.h"
#include "zelplatform/com.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZELShell {

// Told about a merge as it runs. Progress comes from the package writer.
class MergeObserver : public ZELToolkit::ZELWriteObserver {
public:
    // A global section of an input, which a merge does not carry.
    virtual void globalSectionSkipped(const ZELCore::ZELString& input,
                                      const ZELCore::ZELString& sectionName,
                                      const ZELCore::ZELString& sectionType) = 0;
};

enum class MergeFailure {
    kNone,
    kNoInputs,
    kInputIsOutput,  // an input is the output file itself
    kPackageLibrary, // the package library raised; see message
};

struct MergeOutcome {
    HRESULT result = E_FAIL;
    MergeFailure failure = MergeFailure::kNone;
    // The file being read or written when it failed, and the library's text.
    ZELCore::ZELString file;
    ZELCore::ZELString message;
    uint32_t sections = 0;
};

// ".zel" is appended to an output whose last component has no extension.
ZELCore::ZELString WithPackageExtension(const ZELCore::ZELString& output);

// The merge without any user interface. `output` gets the extension
// first; an input that is the output file (by any path or link) is refused
// and nothing is written. The output is replaced only when the whole merge
// succeeds. Never throws.
MergeOutcome MergePackageFiles(const std::vector<ZELCore::ZELString>& inputs,
                               const ZELCore::ZELString& output, MergeObserver* observer = nullptr);

}  // namespace ZELShell
