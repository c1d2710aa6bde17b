#pragma once

#include <optional>
#include <string>
#include <string_view>

// Random text for tokens, session ids and one-time codes: hex of bytes from the kernel's
// generator.
std::string RandomHex(int bytes);

// Compares two secrets in a time that depends on their lengths only, never on where they
// first differ.
bool SameSecret(std::string_view given, std::string_view expected);

// The control interface's token, in the file "api-token" of the data folder: made on the
// first start (mode 0600), read on later ones. nullopt with the reason in error when it
// can be neither read nor made.
std::optional<std::string> LoadOrMakeApiToken(const std::string& folder, std::string& error);
