#include "image_session.h"

#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"
#include "zelplatform/temp_folder.h"

namespace zeltool {

std::unique_ptr<ImagingSession> ImagingSession::start(std::string& error) {
    // The page file is made under an unpredictable name beside this hint.
    const Tessa::FileSpecifier pageFile = Tessa::FileSpecifier::forPath(zelplatform::temporaryFolder() + "zel-image");
    try {
        Tessa::TESSASession* session = Tessa::TESSASession::initialize(pageFile, 0);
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

std::string TakeMessage(Tessa::TESSAException* e) {
    std::unique_ptr<Tessa::TESSAException> owned(e);
    return e ? e->text() : std::string("unknown failure");
}

}  // namespace zeltool
