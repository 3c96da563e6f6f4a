// Feeds arbitrary bytes to the options file reader and checks that only the first four
// bytes matter and that every state read survives being written and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/base/options.h"
#include "core/files/optionsfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessaly::Options;
    using tessaly::OptionsFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const OptionsFile::Content content = OptionsFile::decode(bytes);
    const OptionsFile::Content head = OptionsFile::decode(bytes.substr(0, 4));
    if (content.exportpressed != head.exportpressed || content.showstatus != head.showstatus ||
        content.progressive != head.progressive || content.compression != head.compression) {
        std::abort();
    }
    Options options;
    OptionsFile::apply(content, options);
    Options again;
    OptionsFile::apply(OptionsFile::decode(OptionsFile::serialize(options)), again);
    if (!(again == options)) {
        std::abort();
    }
    return 0;
}
