#include "zel/package/merge_packages.h"

#include "zel/package/ZELManifest.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELSection.h"
#include "zel/package/reader/ZELPackageReader.h"
#include "zel/package/writer/ZELPackageVersionExtension.h"
#include "zel/package/ZELInterface.h"
#include "zelcore/ZELException.h"
#include "zelplatform/output_files.h"

#include <memory>
#include <new>
#include <utility>

namespace ZELShell {

using ZELCore::ZELString;

namespace {

struct VersionProperty {
    const char16_t* name;
    const char16_t* value;
};

const VersionProperty kVersionProperties[] = {
    {u"Version", u"ZEL 6.6"}, {u"Typeinfo", u"Yes"}, {u"2D", u"6"}, {u"3D", u"2"}};
const char16_t kVersionCategory[] = u"ZEL Version Tests";

// The manifest properties handed to the writer, in its argument order.
const char16_t* const kProductProperties[] = {u"SourceProductVendor", u"SourceProductName",
                                              u"SourceProductVersion", u"ZELProductVendor",
                                              u"ZELProductVersion"};
constexpr int kArchiveMode = 9;

// Runs the merge proper; raises what the package library raises.
void merge(const std::vector<ZELString>& inputs, const ZELString& output, MergeObserver* observer,
           MergeOutcome& outcome) {
    const ZELString none;
    // The writer goes first: it holds sections of the readers, which must
    // outlive it.
    std::vector<std::unique_ptr<ZELToolkit::ZELPackageReader>> readers;
    auto writer = std::make_unique<ZELToolkit::ZELPackageWriter>(
        ZELCore::ZELFile(output), none,
        new ZELToolkit::ZELPackageVersionTypeInfoExtension(ZELToolkit::kZELEFolioInterfaceId));
    writer->setObserver(observer);
    ZELToolkit::ZELManifest* target = writer->getManifest();
    for (const VersionProperty& p : kVersionProperties)
        target->addProperty(new ZELToolkit::ZELProperty(p.name, p.value, kVersionCategory, none, none),
                            true);

    ZELString products[5];
    std::vector<std::pair<const ZELToolkit::ZELSection*, ZELString>> origins;
    for (const ZELString& input : inputs) {
        outcome.file = input;
        readers.push_back(std::make_unique<ZELToolkit::ZELPackageReader>(ZELCore::ZELFile(input), none));
        ZELToolkit::ZELManifest* manifest = readers.back()->getManifest();
        if (observer)
            for (ZELToolkit::ZELSection* global : manifest->globalSections())
                observer->globalSectionSkipped(input, global->name(), global->type());
        std::unique_ptr<ZELToolkit::ZELManifest::SectionIterator> sections(manifest->getSectionIterator());
        if (!sections)
            ZEL_THROW(ZELCore::ZELMemoryException, u"Failed to allocate memory", "ZELShell::MergePackages");
        for (; sections->valid(); sections->next()) {
            ZELToolkit::ZELSection* section = sections->get();
            // The descriptor's name would become the title; a merged
            // section keeps the title its manifest gave it.
            const ZELString title = section->title();
            section->readDescriptor(nullptr);
            section->setTitle(title);
            writer->addSection(section, nullptr);
            origins.emplace_back(section, input);
            ++outcome.sections;
        }
        // The last input decides: a property it lacks is written empty.
        for (int i = 0; i < 5; ++i) {
            ZELToolkit::ZELProperty* found = manifest->getProperty(kProductProperties[i], none);
            products[i] = found ? found->value() : none;
        }
    }
    outcome.file = output;
    if (outcome.sections == 0)
        ZEL_THROW(ZELCore::ZELInvalidArgumentException,
                  u"the inputs hold no section to carry; nothing was written", "ZELShell::MergePackages");
    try {
        writer->write(products[0], products[1], products[2], products[3], products[4], kArchiveMode);
    } catch (...) {
        // A resource that could not be read names the input it came from.
        for (const auto& [section, input] : origins)
            if (section == writer->failedSourceSection())
                outcome.file = input;
        throw;
    }
    writer.reset();
    readers.clear();
}

} // namespace

ZELString WithPackageExtension(const ZELString& output) {
    // A device or FIFO (/dev/null) is written as named.
    if (!output.empty() &&
        zelplatform::outputKind(output.toUTF8(), nullptr) == zelplatform::OutputKind::kWrittenInPlace)
        return output;
    const std::u16string text(output.empty() ? u"" : static_cast<const char16_t*>(output));
    const std::size_t separator = text.find_last_of(u"/\\");
    const std::size_t dot = text.find_last_of(u'.');
    if (dot != std::u16string::npos && (separator == std::u16string::npos || dot > separator))
        return output;
    ZELString extended = output;
    extended += u".zel";
    return extended;
}

MergeOutcome MergePackageFiles(const std::vector<ZELString>& inputs, const ZELString& requested,
                               MergeObserver* observer) {
    MergeOutcome outcome;
    if (inputs.empty()) {
        outcome.failure = MergeFailure::kNoInputs;
        return outcome;
    }
    const ZELString output = WithPackageExtension(requested);
    // The same file by any spelling, link or hard link: writing would
    // destroy the input it reads from.
    const std::string outputPath = output.toUTF8();
    for (const ZELString& input : inputs) {
        if (input == output || zelplatform::sameFile(input.toUTF8(), outputPath)) {
            outcome.failure = MergeFailure::kInputIsOutput;
            outcome.file = input;
            return outcome;
        }
    }
    try {
        merge(inputs, output, observer, outcome);
        outcome.result = S_OK;
        outcome.file = output;
    } catch (const ZELCore::ZELException& e) {
        outcome.failure = MergeFailure::kPackageLibrary;
        outcome.message = e.message();
    } catch (const std::bad_alloc&) {
        outcome.failure = MergeFailure::kPackageLibrary;
        outcome.message = u"Out of memory";
    } catch (...) {
        outcome.failure = MergeFailure::kPackageLibrary;
        outcome.message = u"Unexpected failure";
    }
    return outcome;
}

} // namespace ZELShell
