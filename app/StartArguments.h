#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// What the command line asks of this start.
struct StartArguments {
    enum class Kind {
        Run,   // no arguments: the program as always
        Add,   // --add ITEM...: these auctions join the list
        Paste, // --paste: the auctions in the clipboard join the list
        Help,
        Version,
        Bad, // error says why; the program ends with exit code 2
    };
    Kind kind = Kind::Run;
    QStringList items; // the item numbers of --add, each once
    QString error;
};

// Reads the arguments after the program name (Qt's own already taken out). An --add
// item is an item number or an item page of the site at one of siteHosts; anything
// else is a bad argument, as is an unknown option or an --add without items.
StartArguments ParseStartArguments(const QStringList& arguments,
                                   const std::vector<std::string>& siteHosts);

// The usage text for --help and after a bad argument.
QString StartUsage();
