// Feeds arbitrary bytes to the caption table reader. The first byte picks the file's
// name (".csv", ".json" or none, which lets the content decide). Whatever the reader
// accepts must hold only names it accepts, once each; a CSV table written back with every
// field quoted must read as the same table, and a JSON table must be the object
// nlohmann's reader sees.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/files/captiontable.h"

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        out += c == '"' ? "\"\"" : std::string(1, c);
    }
    return out + "\"";
}

bool same(const tessaly::CaptionTable& a, const tessaly::CaptionTable& b) {
    if (a.languages() != b.languages() || a.rows().size() != b.rows().size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.rows().size(); ++i) {
        const auto& x = a.rows()[i];
        const auto& y = b.rows()[i];
        if (x.name.text != y.name.text || x.captions.size() != y.captions.size()) {
            return false;
        }
        for (std::size_t c = 0; c < x.captions.size(); ++c) {
            if (x.captions[c].text != y.captions[c].text) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tessaly::CaptionTable;
    if (size == 0) {
        return 0;
    }
    static const char* const kNames[] = {"table", "table.csv", "table.json"};
    const std::string file = kNames[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<CaptionTable> parsed;
    try {
        parsed = CaptionTable::parse(bytes, file);
    } catch (const tessaly::Error&) {
        return 0; // refused: a message is all a refusal makes
    }
    const CaptionTable& table = *parsed;

    std::set<std::string> names;
    for (const CaptionTable::Row& row : table.rows()) {
        table.checkName(row.name); // throws (and the fuzzer reports it) when not accepted
        const std::size_t columns = table.languages().empty() ? 1 : table.languages().size();
        if (!names.insert(row.name.text).second || row.captions.size() != columns) {
            std::abort();
        }
        (void)table.where(row.name.offset);
    }

    if (!table.languages().empty()) {
        std::string csv = "name";
        for (const std::string& language : table.languages()) {
            csv += "," + quoted(language);
        }
        csv += "\r\n";
        for (const CaptionTable::Row& row : table.rows()) {
            csv += quoted(row.name.text);
            for (const CaptionTable::Cell& cell : row.captions) {
                csv += "," + quoted(cell.text);
            }
            csv += "\r\n";
        }
        if (!same(table, CaptionTable::parse(csv, "again.csv"))) {
            std::abort();
        }
    } else {
        std::map<std::string, std::string> ours;
        for (const CaptionTable::Row& row : table.rows()) {
            ours[row.name.text] = row.captions.front().text;
        }
        const std::map<std::string, std::string> theirs = nlohmann::json::parse(bytes);
        if (ours != theirs) {
            std::abort();
        }
    }
    return 0;
}
