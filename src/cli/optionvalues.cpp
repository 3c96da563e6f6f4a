// The values of the exporter's options: whole numbers, lists of numbers, colours (R,G,B
// or #RRGGBB), design texts, format words, and the checks on names a set's files are given.
#include "cli/optionvalues.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "core/base/cp1252.h"
#include "core/base/filenames.h"
#include "core/base/unicodetext.h"
#include "core/export/pictureformats.h"
#include "core/files/buttonfile.h"

namespace tessaly::cli::commandlineparts {

namespace {

std::optional<long> parseInteger(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number. from_chars takes a leading minus but no plus sign and no
    // leading blanks, and stops at the first character that does not fit, so "12px" ends before
    // 'p' and is refused. A number too large for long comes back as an error and is refused as
    // well.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Both limits are included. Callers narrow the result to types such as int32_t or uint32_t, so the
// limits they pass have to fit those types.
long integerIn(const std::string& option, const std::string& text, long low, long high) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high) {
        throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not '" + text + "'"};
    }
    return *value;
}

std::vector<std::string> split(const std::string& text, char separator) {
    // Starting with one empty part means the result is never empty: "" gives one empty part,
    // "1,,2" gives "1", "" and "2", and a separator at the end adds an empty last part.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

std::vector<int32_t> numbersIn(const std::string& option, const std::string& text,
                               std::size_t count, char separator, const std::string& form, long low,
                               long high, const std::string& alternative) {
    const std::vector<std::string> parts = split(text, separator);
    std::vector<int32_t> numbers;
    for (const std::string& part : parts) {
        const auto value = parseInteger(part);
        // Stopping at the first bad part leaves numbers shorter than parts; the test after the
        // loop turns that into the refusal, so there is one message for all cases.
        if (!value || *value < low || *value > high) {
            break;
        }
        numbers.push_back(static_cast<int32_t>(*value));
    }
    // Both counts are needed. For three numbers, "1,2,3,x" yields three good ones but has four
    // parts, while "1,x,3" has three parts but yields only one number.
    if (parts.size() != count || numbers.size() != count) {
        throw UsageError{option + " takes " + form + ", each from " + std::to_string(low) + " to " +
                         std::to_string(high) + alternative + ", not '" + text + "'"};
    }
    return numbers;
}

Colour colourIn(const std::string& option, const std::string& text) {
    // A leading '#' settles the form: a mistake after it is reported as a bad #RRGGBB and is not
    // tried as R,G,B.
    if (!text.empty() && text.front() == '#') {
        uint8_t channels[3] = {};
        // Seven characters are the '#' and six digits. Testing this first keeps the loop from
        // reading past the end of a shorter text.
        bool hex = text.size() == 7;
        for (std::size_t i = 0; hex && i < 3; ++i) {
            // The pairs start at characters 1, 3 and 5: "#FF8000" is read as FF, 80 and 00, giving
            // 255, 128 and 0.
            const char* first = text.data() + 1 + 2 * i;
            // An unsigned result takes no sign, and from_chars takes no "0x".
            const auto [ptr, ec] = std::from_chars(first, first + 2, channels[i], 16);
            // Both characters must have been used: for "FG" from_chars succeeds with F alone and
            // stops one character early.
            hex = ec == std::errc() && ptr == first + 2;
        }
        if (!hex) {
            throw UsageError{option + " takes #RRGGBB, six hexadecimal digits, not '" + text + "'"};
        }
        return {channels[0], channels[1], channels[2]};
    }
    const auto n = numbersIn(option, text, 3, ',', "three numbers R,G,B", 0, 255, ", or #RRGGBB");
    return {n[0], n[1], n[2]};
}

std::string designText(const std::string& option, const std::string& utf8) {
    if (const std::optional<Utf8Char> bad = firstMalformed(utf8)) {
        // The bytes as they are: the message's printing writes each as \xHH.
        throw UsageError{option + " is not valid UTF-8 (the bytes " +
                         utf8.substr(bad->offset, bad->length) + ")"};
    }
    // The length is given explicitly for the two characters searched for. A line feed is not among
    // them, so a text of several lines passes.
    if (utf8.find_first_of(std::string_view("\r\x1a", 2)) != std::string::npos) {
        throw UsageError{option +
                         " holds a carriage return or Ctrl-Z character, which a button file "
                         "cannot hold"};
    }
    return utf8;
}

void requireUtf8Name(const CommandLine& cl, const std::string& from, const std::string& what,
                     const std::string& path) {
    // Without an option that writes names into a text file, the name may hold any bytes.
    if (!cl.css && !cl.atlas && cl.texts.empty()) {
        return;
    }
    // Only the name itself is checked; folders in front of it may be spelled in any way.
    const std::string name = path.substr(FileNames::nameStart(path));
    for (std::size_t i = 0; i < name.size();) {
        const Utf8Char c = decodeUtf8(name, i);
        if (!c.valid) {
            // Names the options that were given, for the message. After the return above, the last
            // case can only mean that texts is not empty.
            const char* options = cl.css && cl.atlas ? "--css and --atlas write"
                                  : cl.css           ? "--css writes"
                                  : cl.atlas         ? "--atlas writes"
                                                     : "--gdx-atlas or --godot writes";
            throw UsageError{from + what + " '" + path + "' is not valid UTF-8, and " + options +
                             " it into UTF-8 text"};
        }
        i += c.length;
    }
    // The text atlas is read line by line: a name is a line of its own, a line with a colon
    // a field, and the readers trim spaces at either end.
    const bool gdx =
        std::find(cl.texts.begin(), cl.texts.end(), SetAtlas::Text::GdxAtlas) != cl.texts.end();
    // The test for an empty name protects front() and back().
    const bool padded = !name.empty() && (name.front() == ' ' || name.back() == ' ');
    // The cast matters where char is signed: the bytes of letters beyond ASCII would be negative
    // there and be taken for control characters.
    if (gdx && (padded || std::any_of(name.begin(), name.end(), [](char c) {
                    return c == ':' || static_cast<unsigned char>(c) < 0x20;
                }))) {
        throw UsageError{from + what + " '" + path +
                         "' cannot name a region of the --gdx-atlas text atlas (it holds a "
                         "colon, a control character or a space at an end)"};
    }
}

void requireClassName(const CommandLine& cl, const std::string& from, const std::string& what,
                      const std::string& path) {
    if (!cl.css) {
        return;
    }
    // The extension is cut off first, so only blanks in the stem count.
    const std::string name = FileNames::stem(path.substr(FileNames::nameStart(path)));
    if (name.find_first_of(" \t\n\f\r") != std::string::npos) {
        throw UsageError{from + what + " '" + path +
                         "' holds a space or another blank, which the class --css names after "
                         "it cannot hold (an HTML class attribute splits there); rename it"};
    }
}

void refuseSetOutputName(const CommandLine& cl, const std::string& design,
                         const std::string& output) {
    const std::string from = design.empty() ? std::string() : design + ": ";
    // A dot at position 0 of the name is the ".png" case. It is tested first, so the checks below
    // work on a name that has something before its extension.
    if (FileNames::extensionDot(output.substr(FileNames::nameStart(output))) == 0) {
        throw UsageError{from + "the output '" + output +
                         "' has no name before its extension, and a button set is named "
                         "after it"};
    }
    requireUtf8Name(cl, from, "the output name", output);
    // In a pack the output names only the sheet, not a class, so blanks in it are accepted.
    if (!cl.pack) {
        requireClassName(cl, from, "the output name", output);
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string formatWords(const char* join, const char* lastJoin) {
    std::string words;
    const auto& rows = PictureFormats::all();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            // lastJoin stands only before the last word. With two formats join is not used, and
            // with one neither is.
            words += i + 1 == rows.size() ? lastJoin : join;
        }
        words += rows[i].name;
    }
    return words;
}

} // namespace tessaly::cli::commandlineparts
