#pragma once

#include "StartRequest.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// What the command line asks of this start, in Qt's strings (read by core/StartRequest).
struct StartArguments {
    using Kind = StartRequest::Kind;
    Kind kind = Kind::Run;
    QStringList items; // the item numbers of --add, each once
    QString error;
};

// Reads the arguments after the program name (Qt's own already taken out), as
// ReadStartRequest does.
StartArguments ParseStartArguments(const QStringList& arguments,
                                   const std::vector<std::string>& siteHosts);

// The usage text for --help and after a bad argument.
QString StartUsage();
