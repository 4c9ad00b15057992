/*
 * Brings up one imaging library session backed by a temporary page file and registers the codec
 * list with it. Failures of the session setup are swallowed, so started_ and pageFile_ record how
 * far it got and the destructor undoes just those steps.
 */
#include "zelshell/imaging_session.h"

#include "zelplatform/files.h"
#include "tessa/codecs/CodecList.h"
#include "tessa/session/exceptions.h"
#include "tessa/session/session.h"

namespace ZELShell {

ImagingSession::ImagingSession() {
    pageFile_ = zelplatform::createTemporaryFile("IMG");
    if (pageFile_.empty())
        return;
    try {
        Tessa::TESSASession* session =
            Tessa::TESSASession::initialize(Tessa::FileSpecifier::forPath(pageFile_), 0);
        if (!session)
            return;
        // Set before the codecs are registered, so that a throw there still leads to terminate().
        started_ = true;
        session->setMemoryLimit(0);
        session->setDescriptorRetention(1);
        codecs_ = std::make_unique<Tessa::CodecList>();
        codecs_->registerWith(*session);
    } catch (Tessa::TESSAException* e) {
        delete e;
    } catch (...) {
    }
}

ImagingSession::~ImagingSession() {
    if (started_)
        Tessa::TESSASession::terminate();
    if (!pageFile_.empty())
        zelplatform::removeFile(pageFile_);
    codecs_.reset();
}

}  // namespace ZELShell
