/*
 * Converts between Qt's strings and the standard strings that ReadStartRequest takes and returns;
 * the parsing itself happens there.
 */
#include "StartArguments.h"

QString StartUsage() {
    return QString::fromStdString(StartUsageText());
}

StartArguments ParseStartArguments(const QStringList& arguments,
                                   const std::vector<std::string>& siteHosts) {
    std::vector<std::string> plain;
    plain.reserve(static_cast<std::size_t>(arguments.size()));
    for (const QString& argument : arguments) {
        plain.push_back(argument.toLocal8Bit().toStdString());
    }
    const StartRequest request = ReadStartRequest(plain, siteHosts);
    StartArguments result;
    result.kind = request.kind;
    for (const std::string& item : request.items) {
        result.items << QString::fromStdString(item);
    }
    // The arguments went in as local 8-bit text, so the error is decoded from that encoding too.
    result.error = QString::fromLocal8Bit(request.error.c_str());
    return result;
}
