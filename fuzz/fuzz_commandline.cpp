// Feeds arbitrary argument lists to the exporter's command-line parser: the bytes are cut
// at each NUL into arguments (at most 64). An argument that starts with the byte 0x01
// names an option by its place in the option table (the next byte, modulo the table's
// length): "--" and its long name take the place of those two bytes, so that the fuzzer
// reaches every option without guessing its name. Besides crashes and sanitizer reports it checks
// what a parse promises: a refusal is a UsageError with a text; an
// accepted line has its numbers in their ranges, and its design flags, applied to the
// start-up design, give a design that the button file writes and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commandline.h"
#include "cli/optiontable.h"
#include "core/base/error.h"
#include "core/files/buttonfile.h"
#include "core/render/buttondesign.h"

namespace {

constexpr std::size_t kMaxArguments = 64;
constexpr char kOptionByPlace = '\x01';

std::string argumentOf(std::string_view bytes) {
    if (bytes.size() < 2 || bytes[0] != kOptionByPlace) {
        return std::string(bytes);
    }
    const auto& table = tessaly::cli::commandlineparts::options();
    const auto place = static_cast<unsigned char>(bytes[1]) % table.size();
    return "--" + std::string(table[place].longName) + std::string(bytes.substr(2));
}

std::vector<std::string> argumentsOf(std::string_view bytes) {
    std::vector<std::string> args;
    while (args.size() < kMaxArguments) {
        const std::size_t end = bytes.find('\0');
        args.push_back(argumentOf(bytes.substr(0, end)));
        if (end == std::string_view::npos) {
            break;
        }
        bytes.remove_prefix(end + 1);
    }
    return args;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessaly::cli::CommandLine;
    using tessaly::cli::UsageError;
    const std::vector<std::string> args =
        argumentsOf(std::string_view(reinterpret_cast<const char*>(data), size));

    CommandLine cl;
    try {
        cl = CommandLine::parse(args);
    } catch (const UsageError& e) {
        // The text may quote an argument, newlines and all: the exporter escapes control
        // characters when it prints it.
        if (e.message.empty()) {
            std::abort();
        }
        return 0;
    }
    if (cl.scale < 1 || cl.scale > 4) {
        std::abort();
    }
    if (cl.compression && (*cl.compression < 0 || *cl.compression > 100)) {
        std::abort();
    }
    if (cl.action != CommandLine::Action::Export) {
        return 0;
    }

    tessaly::ButtonDesign design;
    try {
        cl.edits.applyTo(design);
    } catch (const tessaly::Error&) {
        return 0; // a value the design refuses, reported with the program's text
    }
    std::string written;
    try {
        written = tessaly::ButtonFile::serialize(design, !design.buttontext.empty());
    } catch (const tessaly::Error&) {
        return 0; // a caption the file cannot hold (CR or Ctrl-Z), refused when saving
    }
    tessaly::ButtonDesign back;
    back.buttontext = "different";
    tessaly::ButtonFile::read(written, back);
    if (!(back == design)) {
        std::abort();
    }
    return 0;
}
