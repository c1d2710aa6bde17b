#pragma once

#include <string>
#include <string_view>

// Pieces every page shares.
std::string HtmlEscape(std::string_view text);

// '<html><head><title>TITLE</title></head>' and the site's top bar.
std::string PageStart(std::string_view title);
std::string PageEnd();

// The site's search box, closed by an upper-case "</FORM>": the bid readers start
// reading after that line.
std::string SearchForm();

// Appends real-looking help text until body has at least minimum bytes.
void PadWithHelp(std::string& body, std::size_t minimum);

std::string ItemLink(std::string_view item);
