/*
 * Gives out the plain bytes of one archive entry in pieces, checking them on the way. The
 * constructor compares the local header with the central record, fixes where the data lies and
 * tests the password. read then calls readSome, which takes compressed bytes from a buffer that
 * refill loads and decrypts in file order. The call that reaches the declared size also looks for
 * surplus output and compares the checksum. A ZipError during reading is kept in failure_ and
 * thrown again by later reads.
 */
#include "zelcore/zip/EntryReader.h"

#include "zelcore/ZELCheckedMath.h"

#include <algorithm>

namespace ZELCore {
namespace zip {

namespace {

[[noreturn]] void badEntry(const std::string& name, const std::string& fact)
{
    throw ZipError(ZipErrorKind::BadEntry, "Zip entry '" + name + "': " + fact);
}

// In a 32-bit size field this value says that the real size is in the 64-bit extension.
constexpr uint32_t kSizeInExtension = 0xFFFFFFFFu;
constexpr uint16_t kZip64ExtraId = 0x0001;

} // namespace

// The caller must have checked that the local header, name and extra field end before the central
// directory. A malformed or unreadable extra field counts as disagreement.
bool EntryReader::localSizesAgree(uint64_t localPosition, const LocalHeader& local, const EntryFields& central)
{
    if (local.fields.compressedSize == central.compressedSize && local.fields.uncompressedSize == central.uncompressedSize)
        return true;
    // Streamed input leaves the local sizes to a 64-bit extension field even
    // when they fit; the central directory has them in 32 bits.
    if (local.fields.compressedSize != kSizeInExtension && local.fields.uncompressedSize != kSizeInExtension)
        return false;
    if (local.extraLength == 0)
        return false;
    std::vector<uint8_t> extra(local.extraLength);
    if (source_.readAt(localPosition + kLocalHeaderSize + local.nameLength, extra.data(), extra.size()) != extra.size())
        return false;
    // Each record is a two-byte id, a two-byte length and that many bytes. The loop condition
    // keeps the subtraction below from wrapping: in a 20-byte field, a record at 0 may have a
    // length of 16 at most.
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = loadLE16(&extra[at]);
        const size_t length = loadLE16(&extra[at + 2]);
        if (length > extra.size() - at - 4)
            return false;
        if (id == kZip64ExtraId) {
            const uint8_t* p = &extra[at + 4];
            size_t left = length;
            // The extension holds values only for the fields that carry the marker, so a field
            // with an ordinary 32-bit value is compared directly and takes no bytes from it.
            auto next = [&](uint32_t value32, uint32_t expected) {
                if (value32 != kSizeInExtension)
                    return value32 == expected;
                if (left < 8)
                    return false;
                const uint64_t value = loadLE32(p) | (uint64_t(loadLE32(p + 4)) << 32);
                p += 8;
                left -= 8;
                return value == expected;
            };
            // The uncompressed size is stored first, and the call moves p, so the order of the two
            // calls matters.
            const bool uncompressedAgrees = next(local.fields.uncompressedSize, central.uncompressedSize);
            return uncompressedAgrees && next(local.fields.compressedSize, central.compressedSize);
        }
        at += 4 + length;
    }
    return false;
}

// Throws BadEntry when the records contradict each other or the file. A wrong password is only
// noted here and reported by the first read.
EntryReader::EntryReader(const ArchiveReader& archive, const EntryInfo& entry, const std::string& password)
    : source_(archive.source()), entry_(entry)
{
    const EntryFields& central = entry_.header.fields;
    const std::string& name = entry_.storedName;
    if (central.method != kMethodStored && central.method != kMethodDeflated)
        badEntry(name, "unsupported compression method " + std::to_string(central.method));

    // Stored offsets count from the start of the archive, not the file: with 1000 leading bytes,
    // an offset of 200 means position 1200.
    const uint64_t localPosition = archive.archiveOffset() + entry_.header.localHeaderOffset;
    const uint64_t dataLimit = archive.centralDirectoryStart();
    if (!rangeFits(localPosition, kLocalHeaderSize, dataLimit))
        badEntry(name, "local header lies outside the archive");
    uint8_t fixed[kLocalHeaderSize];
    LocalHeader local;
    if (source_.readAt(localPosition, fixed, sizeof fixed) != sizeof fixed || !parseLocalHeader(fixed, local))
        badEntry(name, "local header missing");
    if (local.fields.method != central.method)
        badEntry(name, "local header names another compression method");
    if (local.nameLength != entry_.header.nameLength)
        badEntry(name, "local header holds another name");
    if (!rangeFits(localPosition + kLocalHeaderSize, uint64_t(local.nameLength) + local.extraLength, dataLimit))
        badEntry(name, "local header runs past the central directory");
    // With a data descriptor the local header may have been written before the sizes and checksum
    // were known, so the central values are used without comparing.
    const bool sizesDeferred = ((local.fields.flags | central.flags) & kFlagDataDescriptor) != 0;
    if (!sizesDeferred) {
        if (local.fields.crc32 != central.crc32 || !localSizesAgree(localPosition, local, central))
            badEntry(name, "local header disagrees with the central directory");
    }

    // Uses the local header's own extra length, because the central record's extra field can have
    // another length.
    const uint64_t dataStart = localPosition + kLocalHeaderSize + local.nameLength + local.extraLength;
    if (!rangeFits(dataStart, central.compressedSize, dataLimit))
        badEntry(name, "data runs past the central directory");

    encrypted_ = (central.flags & kFlagEncrypted) != 0;
    deflated_ = central.method == kMethodDeflated;
    nextCompressed_ = dataStart;
    compressedLeft_ = central.compressedSize;
    uncompressedLeft_ = central.uncompressedSize;

    if (encrypted_) {
        if (compressedLeft_ < kEncryptionHeaderSize)
            badEntry(name, "too short for its encryption header");
        uint8_t header[kEncryptionHeaderSize];
        if (source_.readAt(dataStart, header, sizeof header) != sizeof header)
            badEntry(name, "encryption header missing");
        // Decrypting the header brings the key state to where the data begins; refill continues
        // from there.
        cipher_.emplace(password);
        cipher_->decrypt(header, sizeof header);
        // The last header byte repeats the high byte of the CRC-32, or of the
        // DOS time when the sizes follow in a data descriptor.
        const bool timeChecked = (local.fields.flags & kFlagDataDescriptor) != 0;
        // A DOS time of 0x6DAF, for example, makes 0x6D the expected byte.
        const uint8_t expected = timeChecked ? uint8_t(local.fields.dosTime >> 8) : uint8_t(local.fields.crc32 >> 24);
        passwordRejected_ = header[kEncryptionHeaderSize - 1] != expected;
        nextCompressed_ += kEncryptionHeaderSize;
        compressedLeft_ -= kEncryptionHeaderSize;
    }
    // Compared only after the encryption header is taken off: an encrypted stored entry of 100
    // bytes declares 112 compressed bytes.
    if (!deflated_ && compressedLeft_ != uncompressedLeft_)
        badEntry(name, "stored entry's sizes differ");

    buffer_.resize(kBufferSize);
    if (deflated_)
        inflater_ = std::make_unique<Inflater>();
}

void EntryReader::fail(ZipErrorKind kind, const std::string& fact)
{
    // In an encrypted entry, garbage after the check byte passed is almost
    // always a wrong password (one in 256 passes the check).
    if (encrypted_ && (kind == ZipErrorKind::DataError || kind == ZipErrorKind::CrcMismatch ||
                       kind == ZipErrorKind::TooLong || kind == ZipErrorKind::Truncated))
        kind = ZipErrorKind::BadPassword;
    // Kept so that a later read repeats this error instead of going on from a broken position.
    failure_.emplace(kind, "Zip entry '" + entry_.storedName + "': " + fact);
    throw *failure_;
}

// Answers fewer bytes than asked only at the end of the entry, and 0 after that. Bytes from
// earlier calls have been handed out before the checksum is known, so a caller must read to the
// end before relying on them.
size_t EntryReader::read(uint8_t* out, size_t bytes)
{
    if (failure_)
        throw *failure_;
    if (passwordRejected_)
        fail(ZipErrorKind::BadPassword, "wrong password");
    try {
        size_t produced = readSome(out, bytes);
        crc_ = crc32Update(crc_, out, produced);
        delivered_ += produced;
        uncompressedLeft_ -= produced;
        // An entry of declared size zero gets here on its first read, so it is checked too. If a
        // check fails, the call throws instead of answering the last piece.
        if (uncompressedLeft_ == 0 && !complete_) {
            complete_ = true;
            drainPastDeclaredEnd();
            verifyChecksum();
        }
        return produced;
    } catch (const ZipError& e) {
        if (failure_)
            throw;
        fail(e.kind(), e.what());
    }
}

size_t EntryReader::readSome(uint8_t* out, size_t bytes)
{
    size_t produced = 0;
    // Never goes past the declared size: a request for 10000 bytes with 300 left gives 300. The
    // loop either fills this amount or throws.
    const size_t wanted = size_t(std::min<uint64_t>(bytes, uncompressedLeft_));
    while (produced < wanted) {
        // Only an empty buffer is refilled, because refill overwrites it from the start.
        if (bufferPos_ == bufferEnd_ && compressedLeft_ > 0)
            refill();
        if (!deflated_) {
            if (bufferPos_ == bufferEnd_)
                throw ZipError(ZipErrorKind::Truncated, "data ends before its declared size");
            size_t n = std::min(wanted - produced, bufferEnd_ - bufferPos_);
            std::copy_n(buffer_.data() + bufferPos_, n, out + produced);
            bufferPos_ += n;
            produced += n;
            continue;
        }
        // Inflate even with no input left: it may still hold output.
        CodecStep step = inflater_->run(buffer_.data() + bufferPos_, bufferEnd_ - bufferPos_, out + produced, wanted - produced);
        bufferPos_ += step.consumed;
        produced += step.produced;
        if (step.streamEnd) {
            streamEnded_ = true;
            if (produced < wanted)
                throw ZipError(ZipErrorKind::Truncated, "data ends before its declared size");
        } else if (step.consumed == 0 && step.produced == 0) {
            // Without progress the loop would spin for ever. An empty buffer here means all
            // compressed data is used up; unused input means the inflater cannot go on with it.
            if (bufferPos_ == bufferEnd_)
                throw ZipError(ZipErrorKind::Truncated, "data ends before its declared size");
            throw ZipError(ZipErrorKind::DataError, "compressed data makes no progress");
        }
    }
    return produced;
}

// Call only with an empty buffer and compressed bytes left. The read position is kept here and
// passed explicitly, so other readers of the same source do not disturb it.
void EntryReader::refill()
{
    const size_t want = size_t(std::min<uint64_t>(compressedLeft_, buffer_.size()));
    const size_t got = source_.readAt(nextCompressed_, buffer_.data(), want);
    if (got != want)
        throw ZipError(ZipErrorKind::Truncated, "data ends before its declared size");
    // Each compressed byte must be decrypted once and in order, since the key state depends on the
    // bytes before it.
    if (cipher_)
        cipher_->decrypt(buffer_.data(), got);
    nextCompressed_ += got;
    compressedLeft_ -= got;
    bufferPos_ = 0;
    bufferEnd_ = got;
}

void EntryReader::drainPastDeclaredEnd()
{
    // The declared size has been produced. A deflate stream that would go on
    // producing bytes is refused rather than cut silently; the rest of the
    // compressed data is bounded by the entry's compressed size.
    if (!deflated_)
        return;
    // Room for a single byte is enough to tell whether the stream would go on. The stream's end
    // may also still be unread when the last declared byte has come out.
    uint8_t probe = 0;
    while (!streamEnded_) {
        if (bufferPos_ == bufferEnd_ && compressedLeft_ > 0)
            refill();
        CodecStep step = inflater_->run(buffer_.data() + bufferPos_, bufferEnd_ - bufferPos_, &probe, 1);
        bufferPos_ += step.consumed;
        if (step.produced > 0)
            throw ZipError(ZipErrorKind::TooLong, "data inflates past its declared size");
        // Running out of input without an end mark is not an error here; the checksum then
        // decides.
        if (step.streamEnd)
            streamEnded_ = true;
        else if (step.consumed == 0)
            return; // nothing left that could produce more
    }
}

// Compares with the central record's value, as the local one may be unset when a data descriptor
// is used.
void EntryReader::verifyChecksum()
{
    if (crc_ != entry_.header.fields.crc32)
        throw ZipError(ZipErrorKind::CrcMismatch, "CRC-32 mismatch");
}

} // namespace zip
} // namespace ZELCore
