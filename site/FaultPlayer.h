#pragma once

#include "FaultModes.h"

#include <atomic>
#include <string>

// Delivers reply through fd the broken way fault says; the caller then closes fd.
void PlayFault(int fd, const Fault& fault, const std::string& reply, const std::atomic<bool>& stop);
