// The site's request reader and query splitter on arbitrary bytes, fed in the chunks
// the first byte chooses: whatever arrives from the network must neither crash nor
// break the reader's limits.
#include "Query.h"
#include "RequestReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    RequestReader reader;
    for (std::size_t i = 0; i < length; i += chunk) {
        if (reader.Feed(bytes + i, chunk < length - i ? chunk : length - i) !=
            RequestReader::State::NeedMore)
            break;
    }
    if (reader.CurrentState() == RequestReader::State::Done) {
        const HttpRequest& request = reader.Request();
        if (request.method.empty() || request.target.empty() || request.target[0] != '/' ||
            request.body.size() > RequestReader::MaxBodyBytes)
            std::abort();
        // No password or token value may survive into the log line.
        for (const auto& [name, value] : ParseTarget(MaskSecrets(request.target)).params)
            if ((name == "pass" || name == "password" || name == "token") && !value.empty() &&
                value != "***")
                std::abort();
    } else if (reader.CurrentState() == RequestReader::State::Error) {
        const int status = reader.ErrorStatus();
        if (status != 400 && status != 413 && status != 431 && status != 501)
            std::abort();
    }
    return 0;
}
