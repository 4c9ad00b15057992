// Reads arbitrary bytes as a package file: the manifest, every section's
// descriptor and object definitions, and every resource's bytes.


#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "zel/package/ZELManifest.h"
#include "zel/package/ZELObjectDefinition.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zel/package/reader/ZELSectionDescriptorReader.h"
#include "zelcore/ZELException.h"
#include "support/scratch_file.h"

namespace {

// The descriptor, the object definition and each resource have their own try block, so bad data in
// one still lets the others be read.
void readEverything(ZELToolkit::ZELSection& section) {
    using namespace ZELToolkit;
    try {
        if (dynamic_cast<ZELSectionDescriptorReader*>(&section))
            section.readDescriptor(nullptr);
    } catch (const ZELCore::ZELException&) {
    }
    try {
        // The definition is built only to exercise its parsing and is freed at once.
        std::unique_ptr<ZELObjectDefinition> definition(section.getObjectDefinition());
    } catch (const ZELCore::ZELException&) {
    }
    std::unique_ptr<ZELResourceContainer::ResourceKVIterator> it(section.getResources());
    for (; it && it->valid(); it->next()) {
        try {
            std::unique_ptr<ZELCore::ZELInputStream> stream(it->value()->getInputStream(true));
            char buffer[4096];
            // The bytes are dropped. Testing the result of read as well as available() ends the
            // loop when a stream reports bytes left but delivers none.
            while (stream && stream->available() > 0 && stream->read(buffer, sizeof buffer) > 0) {
            }
        } catch (const ZELCore::ZELException&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Removed with its folder when the process ends.
    static zelfuzz::ScratchFile scratch("package.zel");
    const std::string& path = scratch.write(data, size);
    ZELToolkit::ZELPackageReader reader(ZELCore::ZELFile(path.c_str()), ZELCore::ZELString());
    try {
        ZELToolkit::ZELManifest* manifest = reader.getManifest();
        // Taking addresses walks both lists in place, without copying either.
        for (auto* list : {&manifest->globalSections(), &manifest->sections()})
            for (ZELToolkit::ZELSection* section : *list)
                readEverything(*section);
    } catch (const ZELCore::ZELException&) {
    }
    // Malformed packages are expected, so a ZELException caught above still counts as a normal
    // run.
    return 0;
}
