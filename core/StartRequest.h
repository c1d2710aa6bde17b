#pragma once

#include <string>
#include <vector>

// What the command line asks of this start, read without Qt (app/StartArguments gives it
// Qt's strings).
struct StartRequest {
    enum class Kind {
        Run,   // no arguments: the program as always
        Add,   // --add ITEM...: these auctions join the list
        Paste, // --paste: the auctions in the clipboard join the list
        Help,
        Version,
        Bad, // error says why; the program ends with exit code 2
    };
    Kind kind = Kind::Run;
    std::vector<std::string> items; // the item numbers of --add, in their order, each once
    std::string error;
};

// Reads the arguments after the program name. An --add item is an item number or an item
// page of the site at one of siteHosts; anything else is a bad argument, as is an unknown
// option or an --add without items. Every item is kept: the adding takes MostItemsAtOnce
// (ItemReferences.h) and says how many more there were. Linear in the arguments' size.
StartRequest ReadStartRequest(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& siteHosts);

// The usage text for --help and after a bad argument.
std::string StartUsageText();
