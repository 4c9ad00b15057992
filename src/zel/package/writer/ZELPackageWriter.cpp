/*
 * Builds a package archive in two phases. Adding a section checks it, reserves its archive folder,
 * gives it a descriptor resource and registers it with the manifest and one of two lists. write()
 * then fills a temporary file with the manifest, followed by each section's descriptor and
 * resources, global sections first, and finally puts that file in place of the target. A version
 * extension, given by the caller or chosen from the section counts, is consulted along the way and
 * can refuse a section or the whole write.
 */
#include "zel/package/writer/ZELPackageWriter.h"

#include <algorithm>
#include <new>
#include <string>

#include "zel/package/ZELEFolioSection.h"
#include "zel/package/ZELEVolumeSection.h"
#include "zel/package/ZELGlobalSection.h"
#include "zel/package/ZELInterface.h"
#include "zel/package/ZELManifest.h"
#include "zel/package/ZELProperty.h"
#include "zel/package/ZELResource.h"
#include "zel/package/ZELSection.h"
#include "zel/package/writer/ZELPackageVersionExtension.h"
#include "zel/package/writer/ZELXMLSerializer.h"
#include "zelcore/ZELException.h"
#include "zelcore/zip/ZELPackageFileDescriptor.h"
#include "zelcore/zip/ZELZippingOutputStream.h"
#include "zelplatform/files.h"
#include "zelplatform/output_files.h"

namespace ZELToolkit {

using namespace ZELCore;

// Goes into the manifest on writing as the ZELToolkitVersion property, separate from the product
// strings the caller passes.
const char16_t kZELToolkitVersion[] = u"7.1.0.278";

namespace {

// Size of a buffer that lives on the stack of _serializeResource. A resource of 40000 bytes goes
// out as 16384, 16384 and 7232 bytes if the stream fills each request.
constexpr uint32_t kCopyChunk = 16384;
// Longest section folder: leaves room below the entry name limit for a
// backslash, a 22-character identifier and an extension.
constexpr size_t kMaxFolderBytes = 200;

const char16_t kManifestEntry[] = u"manifest.xml";
// The backslash separates folder and entry name in the archive, which is why isComponent refuses
// it within a section's type or name.
const char16_t kDescriptorSuffix[] = u"\\descriptor.xml";

// The roles stored right after a section's descriptor, in this order.
const char16_t* const kLeadingRoles[] = {u"thumbnail", u"font", u"2d streaming graphics",
                                         u"3d streaming graphics", u"texture"};

// Lets the second pass of _resourcesInWriteOrder leave out what its first pass has already taken.
// The comparison is exact.
bool isLeadingRole(const ZELString& role) {
    for (const char16_t* r : kLeadingRoles)
        if (role == r)
            return true;
    return false;
}

// The name reservation, the descriptor resource and the entry itself all use this string and must
// agree, so build it nowhere else. "A_1" gives "A_1\descriptor.xml".
ZELString descriptorEntry(const ZELString& sectionName) {
    ZELString name = sectionName;
    name += kDescriptorSuffix;
    return name;
}

// Takes ownership of an iterator that a section answers as a bare pointer. A null iterator gives
// an empty pointer, which the loops test before they call valid().
template <typename Iterator>
std::unique_ptr<Iterator> owned(Iterator* iterator) {
    return std::unique_ptr<Iterator>(iterator);
}

} // namespace

// The writer takes over the extension. It may be null: then no section is refused by one, and
// write() picks a version from the section counts.
ZELPackageWriter::ZELPackageWriter(const ZELFile& file, const ZELString& password,
                                   ZELPackageVersionExtension* extension)
    : m_file(file), m_password(password), m_extension(extension) {
    // Names that no section or resource may take.
    m_names.reserve(kManifestEntry);
    // Both names are blocked from the start because the choice of type information is settled only
    // in write(), long after the sections got their names.
    m_names.reserve(ZELTypeInfoEntryName(kZELEFolioInterfaceId));
    m_names.reserve(ZELTypeInfoEntryName(kZELEVolumeInterfaceId));
}

// The serializer drops what it holds and goes first, since it may still refer to an entry of the
// descriptor. The pointers in the two section lists are not deleted here; the manifest accepted
// those same sections.
ZELPackageWriter::~ZELPackageWriter() {
    if (m_serializer)
        m_serializer->abandon();
    m_serializer.reset();
    m_descriptor.reset();
    delete m_manifest;
}

// Creates the manifest once; later calls return at once, so getManifest() and the add operations
// work on the same object. write() does not call this and raises an exception if no manifest
// exists by then.
void ZELPackageWriter::_ensureManifest() {
    if (m_manifest)
        return;
    m_manifest = new (std::nothrow) ZELManifest(m_generator.uuid(true));
    if (!m_manifest)
        ZEL_THROW(ZELMemoryException, u"Failed to create manifest",
                  "ZELToolkit::ZELPackageWriter::_ensureManifest");
}

ZELManifest* ZELPackageWriter::getManifest() {
    _ensureManifest();
    return m_manifest;
}

// isGlobal() decides which pair of classes is allowed, so a section that claims to be global must
// also be one of the global classes. Callers run this before reserving a name, so a refused
// section takes none. `function` is the public operation to be named in the exception.
void ZELPackageWriter::_checkDescribable(ZELSection* section, const char* function) const {
    // Only the section kinds write a descriptor with a single root element.
    const bool describable = section->isGlobal()
                                 ? dynamic_cast<ZELEFolioGlobalSection*>(section) ||
                                       dynamic_cast<ZELEVolumeGlobalSection*>(section)
                                 : dynamic_cast<ZELEFolioSection*>(section) ||
                                       dynamic_cast<ZELEVolumeSection*>(section);
    if (!describable)
        throw ZELInvalidTypeException(u"This kind of section cannot write a descriptor", function,
                                      ZEL_WFILE, __LINE__);
}

// Gives the section a descriptor resource that matches its current name, so it must run after any
// rename.
void ZELPackageWriter::_attachDescriptor(ZELSection* section, const char* function) {
    ZELResource* descriptor = new (std::nothrow)
        ZELResource(ZELString(), ZELString(u"descriptor"), ZELString(u"text/xml"),
                    descriptorEntry(section->name()));
    if (!descriptor)
        throw ZELMemoryException(u"Failed to allocate desriptor resource", function, ZEL_WFILE,
                                 __LINE__);
    // The old descriptor goes only once the new one has been allocated; a failed allocation leaves
    // the section's resources as they were.
    section->removeResourcesByRole(ZELString(u"descriptor"), true);
    section->addResource(descriptor, true, true, true);
}

// Registers a section under a newly generated name. A refusal by the extension ends the call
// quietly, without an exception; a section that fails the checks raises one before the manifest is
// touched.
void ZELPackageWriter::addSection(ZELSection* section, ZELInterface* interface) {
    static const char* const kFunction = "ZELToolkit::ZELPackageWriter::addSection";
    if (!section)
        ZEL_THROW(ZELInvalidArgumentException, u"No section provided", kFunction);
    if (m_extension && !m_extension->acceptSection(section, interface))
        return;
    // A global section passes two extension checks, acceptSection above and acceptGlobalSection
    // inside this call. It keeps its name and gets no plot order.
    if (section->isGlobal()) {
        addGlobalSection(section);
        return;
    }
    _checkDescribable(section, kFunction);
    // The type becomes the section's folder in the archive.
    if (!ZELEntryNames::isComponent(section->type()))
        ZEL_THROW(ZELInvalidArgumentException, u"Section type cannot name an archive folder",
                  kFunction);
    // The new name is the type, "_" and a fresh identifier; its descriptor
    // entry must be free and short enough.
    ZELString identifier;
    // A clash draws a fresh identifier, up to four times. With 22 characters and the underscore, a
    // type of 177 bytes just reaches the limit of 200 and one of 178 fails every time. The length
    // is tested first, so a name that is too long is never reserved.
    for (int attempt = 0; attempt < 4 && identifier.empty(); ++attempt) {
        const ZELString candidate = m_generator.next(true);
        ZELString name = section->type();
        name += u"_";
        name += candidate;
        if (name.toUTF8().size() <= kMaxFolderBytes && m_names.reserve(descriptorEntry(name)))
            identifier = candidate;
    }
    if (identifier.empty())
        ZEL_THROW(ZELInvalidArgumentException, u"Section type is too long for an archive folder",
                  kFunction);
    _ensureManifest();

    std::unique_ptr<ZELInterface> built;
    // The caller's interface wins; otherwise the section builds one. If that is null too, the
    // section is registered without an interface.
    if (!interface) {
        built.reset(section->buildInterface());
        interface = built.get();
    }
    if (interface) {
        // The manifest gets the interface next, so the local owner must let go of it or it would
        // be deleted on return. For a caller's interface `built` is empty and this does nothing.
        built.release();
        m_manifest->acceptInterface(interface);
    }
    // Only the identifier is passed, while the reservation above was made for type, "_" and
    // identifier. The section must form its name the same way, or its descriptor entry would
    // differ from the reserved one.
    section->rename(identifier);
    // Plot orders rise by 1.0 in the order of adding. A section refused above uses up no number.
    section->setPlotOrder(m_nextPlotOrder);
    m_nextPlotOrder += 1.0;
    _attachDescriptor(section, kFunction);
    m_manifest->acceptSection(section);
    m_sections.push_back(section);
    // These counts steer the choice of version and type information in write(). A section of
    // another type is written too but counts in neither.
    if (section->type() == kZELEFolioType)
        ++m_eFolioCount;
    else if (section->type() == kZELEVolumeType)
        ++m_eVolumeCount;
}

// Registers a section that applies to a whole kind of content. There can be one for eFolio and one
// for eVolume; a second of either kind raises an exception.
void ZELPackageWriter::addGlobalSection(ZELSection* section) {
    static const char* const kFunction = "ZELToolkit::ZELPackageWriter::addGlobalSection";
    if (!section)
        ZEL_THROW(ZELInvalidArgumentException, u"No section provided", kFunction);
    if (m_extension && !m_extension->acceptGlobalSection(section))
        return;
    _ensureManifest();
    const bool isFolio = section->type() == kZELEFolioGlobalType;
    const bool isVolume = section->type() == kZELEVolumeGlobalType;
    if ((isFolio && m_eFolioGlobalAdded) || (isVolume && m_eVolumeGlobalAdded)) {
        ZELString message(u"Global section already exists [");
        message += section->type();
        message += u"]";
        throw ZELUnexpectedException(message, kFunction, ZEL_WFILE, __LINE__);
    }
    _checkDescribable(section, kFunction);
    // A global section keeps its name, which becomes its folder.
    if (!ZELEntryNames::isComponent(section->name()) ||
        section->name().toUTF8().size() > kMaxFolderBytes ||
        !m_names.reserve(descriptorEntry(section->name())))
        ZEL_THROW(ZELInvalidArgumentException, u"Global section name cannot name an archive folder",
                  kFunction);
    // Set only after the name was accepted, so a section refused for its name does not block a
    // later one of the same kind.
    if (isFolio)
        m_eFolioGlobalAdded = true;
    if (isVolume)
        m_eVolumeGlobalAdded = true;
    _attachDescriptor(section, kFunction);
    m_manifest->acceptSection(section);
    m_globalSections.push_back(section);
}

// Works in two passes: a non-global section first yields its leading roles in the order of
// kLeadingRoles, then everything else as the section lists it. Resources with the roles "font",
// "other" and "thumbnail" come out as thumbnail, font, other. _measure and _writeEntries both use
// this, so the progress totals cover the same resources that are written.
std::vector<ZELResource*> ZELPackageWriter::_resourcesInWriteOrder(ZELSection* section) const {
    std::vector<ZELResource*> order;
    if (!section->isGlobal()) {
        for (const char16_t* role : kLeadingRoles) {
            auto it = owned(section->getResourcesByRole(ZELString(role)));
            for (; it && it->valid(); it->next())
                order.push_back(it->get());
        }
    }
    auto all = owned(section->getResources());
    for (; all && all->valid(); all->next()) {
        // The descriptor is left out because _writeDescriptor produces that entry itself from the
        // section.
        const ZELString& role = all->key();
        if (role == u"descriptor" || (!section->isGlobal() && isLeadingRole(role)))
            continue;
        order.push_back(all->value());
    }
    return order;
}

// Opens each resource once just to add up the stated sizes. That work is skipped without an
// observer, and the totals then stay 0. A resource without a stream is counted but adds no bytes.
void ZELPackageWriter::_measure() {
    m_bytesDone = m_bytesTotal = 0;
    m_resourcesDone = m_resourcesTotal = 0;
    if (!m_observer)
        return;
    for (auto* list : {&m_globalSections, &m_sections}) {
        for (ZELSection* section : *list) {
            for (ZELResource* resource : _resourcesInWriteOrder(section)) {
                ++m_resourcesTotal;
                std::unique_ptr<ZELInputStream> in(resource->getInputStream(false));
                if (in)
                    m_bytesTotal += in->available();
            }
        }
    }
    m_observer->progress(0, m_bytesTotal, 0, m_resourcesTotal);
}

void ZELPackageWriter::write(const ZELString& sourceProductVendor, const ZELString& sourceProductName,
                             const ZELString& sourceProductVersion, const ZELString& zelProductVendor,
                             const ZELString& zelProductVersion, int32_t archiveMode) {
    static const char* const kFunction = "ZELToolkit::ZELPackageWriter::write";
    // Without any eVolume section the package becomes 6.0; with exactly one and no eFolio section
    // it becomes 6.1. Other mixes, such as one of each or two eVolume sections, get no extension
    // and are marked 6.11 below.
    if (!m_extension) {
        if (m_eVolumeCount == 0)
            m_extension.reset(new (std::nothrow) ZELPackageVersion60Extension());
        else if (m_eVolumeCount == 1 && m_eFolioCount == 0)
            m_extension.reset(new (std::nothrow)
                                  ZELPackageVersionTypeInfoExtension(kZELEVolumeInterfaceId));
    }
    // An extension that answers false ends the write quietly, before any file is created.
    if (m_extension && !m_extension->beforeWriting(sourceProductVendor, sourceProductName,
                                                   sourceProductVersion, zelProductVendor,
                                                   zelProductVersion, archiveMode))
        return;
    if (!m_manifest)
        ZEL_THROW(ZELNullPointerException, u"Cannot write package - no manifest exists", kFunction);
    m_serializer.reset(new (std::nothrow) ZELXMLSerializer(m_generator, &m_names));
    if (!m_serializer)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate serializer", kFunction);

    // The package is written beside its target and renamed over it only when
    // complete: a failure leaves the target as it was.
    const std::string target = zelplatform::resolveWriteTarget(m_file.name().toUTF8());
    // A device or FIFO gets the bytes copied in once complete; a directory
    // or socket is refused.
    std::string refusal;
    // An empty result means that the target cannot be written to; the reason then becomes the text
    // of the exception.
    const std::string temporary = zelplatform::partialFileName(target, &refusal);
    if (temporary.empty())
        ZEL_THROW(ZELIOException, ZELString(refusal.c_str()), kFunction);
    const uint16_t major = m_extension ? m_extension->majorVersion() : 6;
    const uint16_t minor = m_extension ? m_extension->minorVersion() : 11;
    m_descriptor.reset(new (std::nothrow) ZELPackageFileDescriptor(
        ZELFile(ZELString(temporary.c_str())), archiveMode, major, minor));
    if (!m_descriptor)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate file descriptor", kFunction);
    m_descriptor->setExclusiveCreation(true);
    m_failedSource = nullptr;
    // Stands before open() so that the temporary file is covered from its first moment until
    // write() is left.
    const zelplatform::RemovedOnSignal cleanup(temporary);
    try {
        m_descriptor->open();
        _measure();
        _writeEntries(sourceProductVendor, sourceProductName, sourceProductVersion,
                      zelProductVendor, zelProductVersion);
        // A zip archive is complete only once its directory has been written at the end, so
        // closing must come before the replacement. If closing fails, the target has not been
        // touched.
        m_descriptor->close();
        std::string error;
        if (!zelplatform::replaceWithFile(temporary, target, &error)) {
            throw ZELIOException(ZELString(error.c_str()), kFunction, ZEL_WFILE, __LINE__);
        }
    } catch (...) {
        // The entry the serializer wrote to is gone by now: what it still
        // holds must not be flushed into it.
        m_serializer->abandon();
        // An error while letting go of the descriptor is swallowed so that the original exception
        // reaches the caller. The descriptor goes before the file is removed, because some
        // platforms refuse to delete an open file.
        try {
            m_descriptor.reset();
        } catch (...) {
        }
        zelplatform::removeFile(temporary);
        throw;
    }
}

void ZELPackageWriter::_writeEntries(const ZELString& sourceProductVendor,
                                     const ZELString& sourceProductName,
                                     const ZELString& sourceProductVersion,
                                     const ZELString& zelProductVendor,
                                     const ZELString& zelProductVersion) {
    static const char* const kFunction = "ZELToolkit::ZELPackageWriter::write";
    ZELPackageFileDescriptor& descriptor = *m_descriptor;
    if (m_extension) {
        m_extension->prewriteManifest(*this, descriptor, *m_serializer, m_password);
    } else {
        // This is the 6.11 case. No eFolio section here means at least two eVolume sections, so
        // the eVolume id is used; any mix of the two takes the eFolio id.
        const ZELString type = m_eFolioCount == 0 ? ZELString(kZELEVolumeInterfaceId)
                                                  : ZELString(kZELEFolioInterfaceId);
        ZELWriteTypeInfoEntry(descriptor, type, m_password);
    }

    std::unique_ptr<ZELZippingOutputStream> entry(descriptor.zip(ZELString(kManifestEntry), m_password));
    const std::pair<const char16_t*, const ZELString*> products[] = {
        {u"SourceProductVendor", &sourceProductVendor}, {u"SourceProductName", &sourceProductName},
        {u"SourceProductVersion", &sourceProductVersion}, {u"ZELProductVendor", &zelProductVendor},
        {u"ZELProductVersion", &zelProductVersion}};
    const ZELString none;
    for (const auto& product : products) {
        // An empty product string leaves no property in the manifest at all, rather than one with
        // an empty value.
        if (product.second->empty())
            continue;
        auto* property = new (std::nothrow) ZELProperty(product.first, *product.second, none, none, none);
        if (!property)
            ZEL_THROW(ZELMemoryException, u"Failed to allocate property", kFunction);
        m_manifest->addProperty(property, true);
    }
    auto* version = new (std::nothrow)
        ZELProperty(ZELString(u"ZELToolkitVersion"), ZELString(kZELToolkitVersion), none, none, none);
    if (!version)
        ZEL_THROW(ZELMemoryException, u"Failed to allocate property", kFunction);
    m_manifest->addProperty(version, true);

    // The order matters: the serializer is detached while the entry can still take data, then the
    // entry is closed, and it is released before the extension gets the descriptor and may add
    // entries of its own.
    m_serializer->attach(entry.get());
    m_manifest->serializeXML(*m_serializer, kZELSerializeManifest);
    m_serializer->detach();
    entry->close();
    entry.reset();

    if (m_extension)
        m_extension->postwriteManifest(*this, descriptor, *m_serializer, m_password);
    for (auto* list : {&m_globalSections, &m_sections}) {
        for (ZELSection* section : *list) {
            _writeDescriptor(section);
            // Names the section to blame if reading a resource fails. It is set after the
            // descriptor is written, so trouble there is not put down to a resource of this
            // section.
            m_writingSection = section;
            for (ZELResource* resource : _resourcesInWriteOrder(section))
                _serializeResource(section->name(), resource);
            m_writingSection = nullptr;
        }
    }
    if (m_extension)
        m_extension->postwriteSections(*this, descriptor, *m_serializer, m_password);
}

// Uses the section's current name, so a section must not be renamed after it was added, or its
// entry would no longer be the reserved one.
void ZELPackageWriter::_writeDescriptor(ZELSection* section) {
    std::unique_ptr<ZELZippingOutputStream> entry(
        m_descriptor->zip(descriptorEntry(section->name()), m_password));
    m_serializer->attach(entry.get());
    section->serializeXML(*m_serializer, kZELSerializeDescriptor);
    m_serializer->detach();
    entry->close();
}

void ZELPackageWriter::_serializeResource(const ZELString& sectionName, ZELResource* resource) {
    static const char* const kFunction = "ZELToolkit::ZELPackageWriter::_serializeResource";
    if (!m_descriptor)
        ZEL_THROW(ZELNullPointerException, u"No package descriptor exists", kFunction);
    // A resource's own archive path wins. Without one the entry lies in the section's folder:
    // section "S" and href "a.png" give "S\a.png".
    ZELString name = resource->archivePath();
    if (name.empty()) {
        name = sectionName;
        name += u"\\";
        name += resource->href();
    }
    // The entry is begun before the source is opened. If the source then fails, the half-made
    // entry disappears with the temporary file that write() removes.
    std::unique_ptr<ZELZippingOutputStream> entry(m_descriptor->zip(name, m_password));
    // A failure to read is the source's, told apart from one to write.
    auto fromSource = [this](auto read) {
        try {
            return read();
        } catch (...) {
            m_failedSource = m_writingSection;
            throw;
        }
    };
    std::unique_ptr<ZELInputStream> in(fromSource([&] { return resource->getInputStream(false); }));
    if (!entry || !in)
        ZEL_THROW(ZELUnexpectedException, u"Error acquiring resource streams", kFunction);
    unsigned char buffer[kCopyChunk];
    // The stated size is asked for again on every pass, since a read may deliver less than
    // requested. A stream that states 0 bytes from the start gives an empty entry.
    for (uint32_t available = in->available(); available > 0; available = in->available()) {
        const uint32_t n = fromSource([&] { return in->read(buffer, std::min(available, kCopyChunk)); });
        if (n == 0) {
            // A stream that states bytes but delivers none would never end.
            m_failedSource = m_writingSection;
            ZELString message(u"Resource ended before its stated size [");
            message += resource->href();
            message += u"]";
            throw ZELIOException(message, kFunction, ZEL_WFILE, __LINE__);
        }
        // A short write counts as a failure of the output; it lies outside fromSource, so no
        // section is blamed for it.
        if (entry->write(buffer, n) != n)
            ZEL_THROW(ZELIOException, u"File write error", kFunction);
        // A source may have grown since it was measured, so the reported total is raised to match:
        // 500 bytes done against 400 measured is shown as 500 of 500.
        m_bytesDone += n;
        if (m_observer)
            m_observer->progress(m_bytesDone, std::max(m_bytesDone, m_bytesTotal), m_resourcesDone,
                                 m_resourcesTotal);
    }
    entry->close();
    // Counted only after close(), so an observer never hears of a resource as done while its entry
    // could still fail.
    ++m_resourcesDone;
    if (m_observer)
        m_observer->progress(m_bytesDone, std::max(m_bytesDone, m_bytesTotal), m_resourcesDone,
                             std::max(m_resourcesDone, m_resourcesTotal));
}

} // namespace ZELToolkit
