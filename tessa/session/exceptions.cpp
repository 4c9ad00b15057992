/*
 * Stores each report's message as an ASCII-tagged StringBuffer in the base class, while coded
 * reports add a number that their constructor fixes for good.
 */
#include "tessa/session/exceptions.h"

namespace Tessa {

TESSAException::TESSAException(const std::string& message)
    : message_(StringBuffer::fromText(message, StringBuffer::kAscii)) {}

TESSAException::~TESSAException() = default;

const StringBuffer& TESSAException::message() const { return message_; }

TESSACodedException::TESSACodedException(int32_t code, const std::string& message)
    : TESSAException(message), code_(code) {}

int32_t TESSACodedException::code() const { return code_; }

}  // namespace Tessa
