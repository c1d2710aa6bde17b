#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Bytes from the kernel's CSPRNG (getrandom). Bid keys, salts, tokens and demo
// passwords come from here; throws std::runtime_error when the kernel refuses.
void FillSecureRandom(void* buffer, std::size_t size);
std::string SecureRandomHex(std::size_t bytes);
std::uint64_t SecureRandomBelow(std::uint64_t limit);
