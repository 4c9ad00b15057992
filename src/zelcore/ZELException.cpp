/*
 * Holds the text of a failure in a fixed array inside the exception, so storing or copying a
 * message needs no heap allocation of its own.
 */
#include "zelcore/ZELException.h"

namespace ZELCore {

ZELException::ZELException(const char16_t* message, const char* function, const char16_t* file,
                           int32_t line)
    : m_message{}, m_function(function), m_file(file), m_line(line) {
    setMessage(message);
}

ZELException::ZELException(const ZELException& other)
    : m_message{}, m_function(other.m_function), m_file(other.m_file), m_line(other.m_line) {
    setMessage(other.m_message);
}

ZELException& ZELException::operator=(const ZELException& other) {
    if (this != &other) {
        setMessage(other.m_message);
        m_function = other.m_function;
        m_file = other.m_file;
        m_line = other.m_line;
    }
    return *this;
}

ZELException::~ZELException() = default;

// Stores at most 511 units and fills the rest with zeros, so the text is terminated; null gives an
// empty message. If unit 510 is a high surrogate and more text follows, n drops to 510 and the
// fill below overwrites that half.
void ZELException::setMessage(const char16_t* message) {
    int n = 0;
    if (message) {
        while (n < kMessageCapacity - 1 && message[n] != 0) {
            m_message[n] = message[n];
            ++n;
        }
        // A cut between the halves of a surrogate pair would leave half a
        // character behind; drop it.
        if (n == kMessageCapacity - 1 && message[n] != 0 && m_message[n - 1] >= 0xD800 &&
            m_message[n - 1] <= 0xDBFF)
            --n;
    }
    for (int i = n; i < kMessageCapacity; ++i)
        m_message[i] = 0;
}

} // namespace ZELCore
