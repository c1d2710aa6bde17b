/*
 * Shared support for the parser tests: gathers their common helpers and reads fixture pages,
 * failing the test when a page comes back empty.
 */
#pragma once

#include "FileText.h"
#include "ScopedFakeTime.h"
#include "ScopedTimeZone.h"
#include "WithCrLf.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

inline std::string ReadFixture(const std::string& name) {
    const std::string text = FileText(std::string(PARSE_FIXTURE_DIR) + "/" + name);
    EXPECT_FALSE(text.empty()) << "missing fixture " << name;
    return text;
}
