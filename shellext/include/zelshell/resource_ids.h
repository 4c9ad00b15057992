#pragma once

// Numbers of the texts and pictures in the shell extension's resource
// library (resources/ZELShellExtensionRes.txt).

#include <cstdint>

namespace ZELShell {

enum ResourceId : std::uint32_t {
    kStringProjectName = 100,
    kStringMenuMailPackages = 103,
    kStringMenuPublish = 104,
    kStringMenuPublishAndMail = 105,
    kStringMailNote = 106,
    kStringHelpMerge = 108,
    kStringHelpMailPackages = 109,
    kStringHelpPublish = 110,
    kStringHelpPublishAndMail = 111,
    kStringPrinterMissing = 112,
    kStringPrinterMissingCaption = 113,
    kStringMergeDialogTitle = 114,
    kStringPackageLibraryError = 115,
    kStringDocumentCannotBeOpened = 116,
    kStringNothingToMail = 117,
    kStringMergeInputIsOutput = 120,
    kStringCannotAttachFile = 121,
    kStringPublishDialogTitle = 125,
    kStringApplicationCannotStart = 127,
    kStringNoMailClient = 130,

    // Pictures are numbered apart from texts, so a number alone does not identify a resource: 108
    // is both kStringHelpMerge and kBitmapMenuPublish, 110 both kStringHelpPublish and
    // kBitmapFallbackThumbnail.
    kBitmapMenuPublishAndMail = 107,
    kBitmapMenuPublish = 108,
    kBitmapFallbackThumbnail = 110,
};

}  // namespace ZELShell
