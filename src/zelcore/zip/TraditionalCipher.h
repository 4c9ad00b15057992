#pragma once
// The traditional PKWARE stream cipher: three 32-bit keys seeded from the
// password and advanced by every plaintext byte. Weak by today's standards,
// but it is what standard ZIP tools read with a password.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ZELCore {
namespace zip {

class TraditionalCipher {
public:
    explicit TraditionalCipher(const std::string& password);

    void encrypt(uint8_t* data, size_t bytes);
    void decrypt(uint8_t* data, size_t bytes);

private:
    uint8_t keystreamByte() const;
    void update(uint8_t plain);

    std::array<uint32_t, 3> keys_;
};

} // namespace zip
} // namespace ZELCore
