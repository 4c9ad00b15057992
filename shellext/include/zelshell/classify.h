#pragma once

// The class of a selected file, which decides what the context menu offers,
// and the selection as the component keeps it.

#include "zelplatform/context_menu.h"
#include "zelplatform/registry.h"

#include <string>
#include <vector>

namespace ZELShell {

enum FileClass : int {
    kNotPublishable = 1,
    kPrintable = 2,       // its file type has a print command
    kPackage = 3,         // ".zel"
    kDrawing = 4,         // ".krd", ".krx"
    kDesignDocument = 5,  // ".spa", ".sas", ".sdr", ".spr"
};

// The extension of the last path component, from its last '.' on; empty
// when it has none.
std::u16string FileExtension(const std::u16string& path);

// By extension (ignoring case), then by the file type's print command
// under HKEY_CLASSES_ROOT of `classes`. A program identifier is read at its
// whole length; one that cannot be read makes the file not publishable.
FileClass ClassifyFile(const std::u16string& path, zelplatform::Registry& classes);

struct Selection {
    std::vector<std::u16string> files;     // every selected item that is not a folder, in order
    std::vector<std::u16string> packages;  // those of class kPackage
    std::u16string first;                  // the first selected item, folder or not
    FileClass selectionClass = kNotPublishable;  // the class of the first selected file
    bool allPackages = false;              // every selected item is a package
};

// Reads the CF_HDROP list of `data` into a new selection, classifying
// each file. E_INVALIDARG without a list or with an empty one (and
// `selection` untouched); E_FAIL when item 0 cannot be read. Names that
// cannot be read and folders are skipped.
HRESULT ReadSelection(IDataObject* data, zelplatform::Registry& classes, Selection* selection);

}  // namespace ZELShell
