#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 and PBKDF2-HMAC-SHA256: the site keeps only salted hashes of passwords and
// hashes of bid keys, never the clear text.
using Digest = std::array<std::uint8_t, 32>;

Digest Sha256(std::string_view data);
Digest HmacSha256(std::string_view key, std::string_view message);
Digest Pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations);

std::string ToHex(const std::uint8_t* data, std::size_t size);
std::string ToHex(const Digest& digest);

// Compares in time that depends only on the lengths, not on where the texts differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);
