/*
 * Turns a sequence of entries into zip bytes in one forward pass, going back only to patch the
 * local header of a finished entry. The open entry lives in current_, and both write and
 * finishEntry send their data through drainDeflater to emit, which checks the limits, encrypts and
 * appends. Central records collect in memory until close writes them behind the last entry. An
 * exception once bytes may have reached the sink sets failed_, after which requireUsable refuses
 * further work.
 */
#include "zelcore/zip/ArchiveWriter.h"

#include "zelcore/ZELCheckedMath.h"
#include "zelcore/zip/ZipError.h"

namespace ZELCore {
namespace zip {

namespace {

constexpr uint32_t kArchiveAttribute = 0x00000020;
constexpr uint16_t kVersion20 = 20;

[[noreturn]] void limit(const std::string& fact) { throw ZipError(ZipErrorKind::FormatLimit, fact); }

// True when a + b neither wraps nor exceeds `max`.
bool sumFits(uint64_t a, uint64_t b, uint64_t max)
{
    uint64_t sum = 0;
    return checkedAdd(a, b, &sum) && sum <= max;
}

} // namespace

// Levels -1, 0 and 3 to 7 leave the hint bits at zero.
uint16_t entryFlagsFor(int level, bool encrypted)
{
    uint16_t flags = 0;
    if (level == 8 || level == 9)
        flags = 0x0002;
    else if (level == 2)
        flags = 0x0004;
    else if (level == 1)
        flags = 0x0006;
    // The CRC-32 is not known when the encryption header is written, so its check byte comes from
    // the DOS time. The descriptor flag tells readers to compare with the time instead of the
    // checksum.
    if (encrypted)
        flags |= kFlagEncrypted | kFlagDataDescriptor;
    return flags;
}

// State of one entry between startEntry and finishEntry. crc and uncompressed follow the caller's
// plain bytes; compressed counts what lies behind the local header, the encryption header
// included.
struct ArchiveWriter::OpenEntry {
    OpenEntry(int level, std::string storedName) : deflater(level), name(std::move(storedName)) {}

    Deflater deflater;
    std::string name;
    CentralHeader header;
    uint64_t localOffset = 0;
    std::optional<TraditionalCipher> cipher;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    std::vector<uint8_t> out = std::vector<uint8_t>(kBufferSize);
};

ArchiveWriter::ArchiveWriter(ByteSink& sink, WriterLimits limits) : sink_(sink), limits_(limits) {}

// Defined here, where OpenEntry is complete, as unique_ptr needs that to delete it. It does not
// call close, so an archive left open gets no central directory.
ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::requireUsable() const
{
    if (closed_)
        throw ZipError(ZipErrorKind::Io, "Zip archive already closed");
    if (failed_)
        throw ZipError(ZipErrorKind::Io, "Zip archive is incomplete after an earlier failure");
}

void ArchiveWriter::startEntry(const NewEntry& entry)
{
    requireUsable();
    // This comes before the entry count and sink position are read, because finishing changes
    // both.
    if (current_)
        finishEntry();
    // Refusals from here to the offset check happen before anything of the new entry is written,
    // so the archive stays usable. With the default limits they also keep the count within 16 bits
    // and the offset within 32.
    if (entries_ >= limits_.maxEntries)
        limit("Zip archive cannot hold more than " + std::to_string(limits_.maxEntries) + " entries");
    std::string name = entry.name.empty() ? std::string("-") : entry.name;
    if (name.size() > kMaxWrittenNameBytes)
        limit("Zip entry name longer than " + std::to_string(kMaxWrittenNameBytes) + " bytes");
    const uint64_t localOffset = sink_.position();
    if (localOffset > limits_.maxArchiveBytes)
        limit("Zip archive too large for another entry");

    const bool encrypted = !entry.password.empty();
    auto open = std::make_unique<OpenEntry>(entry.level, name);
    EntryFields& f = open->header.fields;
    f.versionNeeded = kVersion20;
    f.flags = entryFlagsFor(entry.level, encrypted);
    f.method = kMethodDeflated;
    f.dosTime = entry.dosTime;
    f.dosDate = entry.dosDate;
    open->header.versionMadeBy = kVersion20;
    open->header.externalAttributes = kArchiveAttribute;
    open->header.localHeaderOffset = uint32_t(localOffset);
    open->localOffset = localOffset;

    std::vector<uint8_t> local;
    // The checksum and sizes are not known yet; finishEntry patches them into this header.
    appendLocalHeader(local, f, name);
    if (encrypted) {
        // Ten random bytes, then the DOS time's low and high byte; readers
        // check the last one to spot a wrong password.
        uint8_t header[kEncryptionHeaderSize];
        std::copy(entry.randomBytes.begin(), entry.randomBytes.end(), header);
        header[10] = uint8_t(entry.dosTime);
        header[11] = uint8_t(entry.dosTime >> 8);
        // The header must pass through the cipher before the data, since the key state advances
        // with each byte. emit goes on with this same object.
        open->cipher.emplace(entry.password);
        open->cipher->encrypt(header, sizeof header);
        local.insert(local.end(), header, header + sizeof header);
        open->compressed = kEncryptionHeaderSize;
    }
    try {
        sink_.append(local.data(), local.size());
    } catch (...) {
        // Part of the header may already be in the sink, so the archive cannot go on. current_ is
        // still empty here, and no entry counts as open.
        failed_ = true;
        throw;
    }
    current_ = std::move(open);
}

// Encrypts (in place) and appends a block of compressed output.
void ArchiveWriter::emit(uint8_t* data, size_t bytes)
{
    OpenEntry& e = *current_;
    // Checked before the bytes go out. With the default limit, 0xFFFFFF00 bytes plus 0xFE still
    // fit, while 0xFF more would give the reserved 0xFFFFFFFF and is refused.
    if (!sumFits(e.compressed, bytes, limits_.maxEntryBytes))
        limit("Zip entry '" + e.name + "' too large for the archive format");
    if (!sumFits(sink_.position(), bytes, limits_.maxArchiveBytes))
        limit("Zip archive too large for the archive format");
    if (e.cipher)
        e.cipher->encrypt(data, bytes);
    sink_.append(data, bytes);
    e.compressed += bytes;
}

// Runs the deflater until it has nothing more to give for this input. Without finish it may keep
// some input back for later calls; with finish it runs on to the end of the stream.
void ArchiveWriter::drainDeflater(const uint8_t* data, size_t bytes, bool finish)
{
    OpenEntry& e = *current_;
    for (;;) {
        CodecStep step = e.deflater.run(data, bytes, e.out.data(), e.out.size(), finish);
        data += step.consumed;
        bytes -= step.consumed;
        if (step.produced > 0)
            emit(e.out.data(), step.produced);
        // A full buffer may hide more waiting output, so exactly 16384 bytes produced means
        // another round, while 100 bytes with no input left ends the loop.
        if (finish ? step.streamEnd : (bytes == 0 && step.produced < e.out.size()))
            return;
    }
}

void ArchiveWriter::write(const uint8_t* data, size_t bytes)
{
    requireUsable();
    if (!current_)
        throw ZipError(ZipErrorKind::Io, "No entry open for writing");
    OpenEntry& e = *current_;
    // Refused before any byte is taken, so the entry stays whole.
    if (!sumFits(e.uncompressed, bytes, limits_.maxEntryBytes))
        limit("Zip entry '" + e.name + "' too large for the archive format");
    try {
        drainDeflater(data, bytes, false);
    } catch (...) {
        failed_ = true;
        throw;
    }
    // Taken over the bytes before compression and encryption, which is what a reader gets back and
    // checks.
    e.crc = crc32Update(e.crc, data, bytes);
    e.uncompressed += bytes;
}

void ArchiveWriter::finishEntry()
{
    requireUsable();
    // Having no open entry is no error, which lets close call this unconditionally.
    if (!current_)
        return;
    try {
        OpenEntry& e = *current_;
        // Must come first: flushing still adds to e.compressed, which is copied into the header
        // below.
        drainDeflater(nullptr, 0, true);
        EntryFields& f = e.header.fields;
        f.crc32 = e.crc;
        f.compressedSize = uint32_t(e.compressed);
        f.uncompressedSize = uint32_t(e.uncompressed);
        if (e.cipher) {
            std::vector<uint8_t> descriptor;
            appendLE32(descriptor, kDataDescriptorSignature);
            appendLE32(descriptor, f.crc32);
            appendLE32(descriptor, f.compressedSize);
            appendLE32(descriptor, f.uncompressedSize);
            if (!sumFits(sink_.position(), descriptor.size(), limits_.maxArchiveBytes))
                limit("Zip archive too large for the archive format");
            sink_.append(descriptor.data(), descriptor.size());
        }
        // The three fields lie next to each other in the local header in this order, so one patch
        // covers them. Encrypted entries get them here as well as in the descriptor.
        uint8_t sums[12];
        storeLE32(sums, f.crc32);
        storeLE32(sums + 4, f.compressedSize);
        storeLE32(sums + 8, f.uncompressedSize);
        sink_.patch(e.localOffset + kLocalCrcOffset, sums, sizeof sums);
        // Added last, so an entry that failed earlier is never listed in the directory.
        appendCentralHeader(centralDirectory_, e.header, e.name);
        ++entries_;
        current_.reset();
    } catch (...) {
        failed_ = true;
        current_.reset();
        throw;
    }
}

void ArchiveWriter::close()
{
    requireUsable();
    finishEntry();
    try {
        // Read after finishEntry, which may have moved the sink's position.
        const uint64_t directoryOffset = sink_.position();
        if (!sumFits(directoryOffset, centralDirectory_.size(), limits_.maxArchiveBytes))
            limit("Zip archive too large for the archive format");
        EndRecord end;
        end.entriesOnDisk = uint16_t(entries_);
        end.totalEntries = uint16_t(entries_);
        // Taken before appendEndRecord grows the same buffer; the size must cover the central
        // records alone.
        end.centralDirectorySize = uint32_t(centralDirectory_.size());
        end.centralDirectoryOffset = uint32_t(directoryOffset);
        appendEndRecord(centralDirectory_, end);
        sink_.append(centralDirectory_.data(), centralDirectory_.size());
        centralDirectory_.clear();
        closed_ = true;
    } catch (...) {
        failed_ = true;
        throw;
    }
}

} // namespace zip
} // namespace ZELCore
