/*
 * Starts and ends the imaging library around a command and puts its exceptions into words. start()
 * initializes the library's session and registers the codecs held by the new object with it; the
 * destructor terminates that session, so library objects have to be gone before it runs.
 * TakeMessage() serves the catch blocks: it takes over the thrown pointer and falls back on the
 * exception's class and code when its text is no sentence.
 */
#include "image_session.h"

#include "tessa/descriptor/file_read_descriptor.h"
#include "tessa/model/data_type.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"
#include "zelplatform/temp_folder.h"

namespace zeltool {

std::unique_ptr<ImagingSession> ImagingSession::start(std::string& error) {
    // The page file is made under an unpredictable name beside this hint.
    const Tessa::FileSpecifier pageFile = Tessa::FileSpecifier::forPath(zelplatform::temporaryFolder() + "zel-image");
    try {
        Tessa::TESSASession* session = Tessa::TESSASession::initialize(pageFile, 0);
        // From here on the object answers for ending the session: the null return below runs its
        // destructor, which calls terminate(). If initialize() raises, there is no object yet and
        // terminate() is not called.
        std::unique_ptr<ImagingSession> result(new ImagingSession());
        if (!result->codecs_.registerWith(*session)) {
            error = "cannot register the image codecs";
            return nullptr;
        }
        return result;
    } catch (Tessa::TESSAException* e) {
        error = TakeMessage(e);
        return nullptr;
    }
}

ImagingSession::~ImagingSession() { Tessa::TESSASession::terminate(); }

namespace {

// Operation names ("TiledImage::construct", "scaleWithResampler") are one
// word; messages meant for people have spaces.
bool NamesOnlyAnOperation(const std::string& text) {
    return text.empty() || text.find(' ') == std::string::npos;
}

// The scaled-target check of the read descriptor: a target beyond 32 bits
// or the allocation limit.
constexpr int32_t kDescriptorTargetTooLarge = 9;

std::string DescribeByCode(const Tessa::TESSAException& e) {
    using namespace Tessa;
    const auto* coded = dynamic_cast<const TESSACodedException*>(&e);
    // An exception that carries no code counts as code 0.
    const int32_t code = coded ? coded->code() : 0;
    if (dynamic_cast<const FileDescriptorException*>(&e)) {
        // A code has a meaning only within its exception class, so the class is tested first.
        // Codes without a case leave the switch and get the general message at the end, which
        // names the number.
        switch (code) {
            case kDescriptorNotRecognized:
            case kDescriptorNoCodec: return "not an image in any format this build reads (or it cannot be opened)";
            case kDescriptorUnsupportedVariant: return "an image of a variant that cannot be read";
            case kDescriptorNoFrame: return "no image can be read from it";
            case kDescriptorCopy: return "the image cannot be opened a second time";
            case kDescriptorTargetTooLarge: return "the image is too large to process";
        }
    } else if (dynamic_cast<const ImageConstructionException*>(&e)) {
        switch (code) {
            case kBadImageSize: return "the image has an invalid size";
            case kImageTooLarge: return "the image is too large to process";
            case 7: return "out of memory";
        }
    } else if (dynamic_cast<const ImageFilterException*>(&e)) {
        if (code == 5)
            return "the image cannot be scaled to that size";
    } else if (dynamic_cast<const FormatCodecException*>(&e)) {
        switch (code) {
            case kInvalidParameter: return "invalid parameter";
            case kInvalidBitsUsed: return "invalid bits per pixel";
            case kCorruptImage: return "corrupt image file";
        }
    }
    return "the imaging library failed (code " + std::to_string(code) + ")";
}

}  // namespace

std::string TakeMessage(Tessa::TESSAException* e) {
    // Owned before anything else, so the exception is deleted on each way out.
    std::unique_ptr<Tessa::TESSAException> owned(e);
    if (!e)
        return "unknown failure";
    const std::string text = e->text();
    return NamesOnlyAnOperation(text) ? DescribeByCode(*e) : text;
}

}  // namespace zeltool
