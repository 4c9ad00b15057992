#include "zelcore/zip/TraditionalCipher.h"

#include <zlib.h>

namespace ZELCore {
namespace zip {

namespace {

// One step of the CRC-32 register without the usual pre- and post-inversion,
// as the cipher's key schedule uses it.
uint32_t crcStep(uint32_t crc, uint8_t byte)
{
    static const z_crc_t* table = get_crc_table();
    return table[(crc ^ byte) & 0xff] ^ (crc >> 8);
}

} // namespace

TraditionalCipher::TraditionalCipher(const std::string& password)
    : keys_{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (unsigned char c : password)
        update(c);
}

uint8_t TraditionalCipher::keystreamByte() const
{
    uint32_t t = (keys_[2] | 2u) & 0xffffu;
    return uint8_t((t * (t ^ 1u)) >> 8);
}

void TraditionalCipher::update(uint8_t plain)
{
    keys_[0] = crcStep(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xffu)) * 134775813u + 1u;
    keys_[2] = crcStep(keys_[2], uint8_t(keys_[1] >> 24));
}

void TraditionalCipher::encrypt(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) {
        uint8_t k = keystreamByte();
        update(data[i]);
        data[i] ^= k;
    }
}

void TraditionalCipher::decrypt(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) {
        data[i] ^= keystreamByte();
        update(data[i]);
    }
}

} // namespace zip
} // namespace ZELCore
