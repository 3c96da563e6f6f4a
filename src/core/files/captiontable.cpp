/*
 * Turns the bytes of a CSV or JSON table into checked rows, each cell keeping the byte offset
 * where it starts. read() gathers a file and hands it to parse(), which settles size, encoding and
 * format before one of two parsers walks the bytes with a single index. Both parsers pass their
 * rows through addRow(), so names meet the same rules in either format. Offsets become a line and
 * column through where() when a message needs them. The order in parse() matters: the byte order
 * mark is skipped first, then checkText() proves the UTF-8 that the later decoding steps rely on.
 */
#include "core/files/captiontable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/base/cp1252.h"
#include "core/base/errortext.h"
#include "core/base/inputfile.h"

namespace tessaly {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Bytes outside A to Z come back unchanged, including those of multi-byte UTF-8 characters, so
// accented letters differ by case.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameWithoutCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal takes its length from a alone and would read
    // past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

bool endsWithWithoutCase(std::string_view text, std::string_view end) {
    // The size test comes first, since the subtraction would wrap around for a text shorter than
    // end.
    return text.size() >= end.size() && sameWithoutCase(text.substr(text.size() - end.size()), end);
}

std::string codeText(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The lead byte holds the length mark and the top bits, each following byte six more bits. U+00E9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9. Surrogates are not checked here; the JSON string
// reader joins or refuses them before calling.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Characters a reader cannot see that change how a name shows: bidirectional controls,
// zero-width characters and other format characters, and the line and paragraph
// separators.
bool invisible(char32_t c) {
    // The range from 0x200B takes in the zero-width joiner, so a name with a joined emoji is
    // refused too. 0x202F lies just outside the second range because it is a visible-width space,
    // which whiteSpace() handles.
    return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB);
}

bool control(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// Tab and the line ends are absent because checkName() has already refused them as control
// characters by the time it asks this.
bool whiteSpace(char32_t c) {
    return c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

} // namespace

// The bytes are copied, so offsets in cells stay usable with where() after the caller's buffer is
// gone. start_ remains 0 until parse() moves it past a byte order mark.
CaptionTable::CaptionTable(std::string_view bytes, std::string file)
    : bytes_(bytes), file_(std::move(file)) {}

CaptionTable CaptionTable::read(const std::string& path) {
    std::string bytes;
    try {
        InputFile in(path);
        char buffer[65536];
        for (;;) {
            const std::size_t got = in.read(buffer, sizeof buffer);
            if (got == 0) {
                break;
            }
            bytes.append(buffer, got);
            // Reading stops at the first chunk that passes the limit, which keeps a huge file out
            // of memory. The excess is kept on purpose: it is what makes parse() refuse the table
            // as too large.
            if (bytes.size() > kMaxBytes) {
                break;
            }
        }
    } catch (const Error& e) {
        // The file's own texts do not name it; every text of a table does.
        const std::string text = e.what();
        // The path is put in front only when the text does not begin with it already, and the
        // system error code is carried over to the new Error.
        throw Error(text.starts_with(path) ? text : path + ": " + text, e.systemError());
    }
    // This stays outside the try block, so errors from parse(), which name their place themselves,
    // keep their type. A NameError caught above would come out as a plain Error.
    return parse(bytes, path);
}

CaptionTable CaptionTable::parse(std::string_view bytes, const std::string& file) {
    if (bytes.size() > kMaxBytes) {
        throw Error(captionTableText(file, TableProblem::TooLarge));
    }
    CaptionTable table(bytes, file);
    // This must come before checkText(): 0xFF and 0xFE never occur in UTF-8, so a UTF-16 file
    // would otherwise be reported as a bad byte.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        throw Error(captionTableText(file, TableProblem::Utf16));
    }
    if (bytes.starts_with(kUtf8Bom)) {
        // Set before any further check, so that columns on the first line do not count the mark.
        table.start_ = kUtf8Bom.size();
    }
    table.checkText();
    bool json = endsWithWithoutCase(file, ".json");
    if (!json && !endsWithWithoutCase(file, ".csv")) {
        const std::size_t first = table.bytes_.find_first_not_of(" \t\r\n", table.start_);
        // With nothing but white space in the file there is no first character, json stays false,
        // and the CSV parser refuses the table.
        json = first != std::string::npos && table.bytes_[first] == '{';
    }
    if (json) {
        table.parseJson();
    } else {
        table.parseCsv();
    }
    // Reached by a CSV file with a header alone and by the JSON object {}, both of which their
    // parsers accept.
    if (table.rows_.empty()) {
        throw Error(captionTableText(table.where(table.bytes_.size()), TableProblem::NoRows));
    }
    return table;
}

std::optional<std::size_t> CaptionTable::column(std::string_view language) const {
    if (languages_.empty()) {
        return 0; // a JSON table's one caption
    }
    if (language.empty()) {
        return 0;
    }
    // The index also selects the entry in Row::captions, as neither list counts the name column.
    // For the header "de,name,en", "EN" gives 1. At most one title can match, because parseCsv()
    // refuses titles that differ only in ASCII case.
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        if (sameWithoutCase(languages_[i], language)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string CaptionTable::where(std::size_t offset) const {
    offset = std::min(offset, bytes_.size());
    const std::size_t newline = offset == 0 ? std::string::npos : bytes_.rfind('\n', offset - 1);
    const std::size_t lineStart =
        newline == std::string::npos || newline < start_ ? start_ : newline + 1;
    // Characters, not bytes, as an editor counts them; the text is valid UTF-8 up to
    // offset (a byte that is not is reported where it starts).
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < offset; i += decodeUtf8(bytes_, i).length) {
        ++column;
    }
    return file_ + ", line " + std::to_string(lineOf(offset)) + ", column " +
           std::to_string(column);
}

void CaptionTable::checkText() const {
    for (std::size_t i = start_; i < bytes_.size();) {
        const Utf8Char c = decodeUtf8(bytes_, i);
        if (!c.valid) {
            std::string shown;
            for (std::size_t j = i; j < i + c.length; ++j) {
                char hex[8];
                // The cast to unsigned char keeps a byte above 0x7F from being sign-extended,
                // which would print 0xFFFFFFC3 instead of 0xC3.
                std::snprintf(hex, sizeof hex, "%s0x%02X", shown.empty() ? "" : " ",
                              static_cast<unsigned char>(bytes_[j]));
                shown += hex;
            }
            throw Error(captionTableText(where(i), TableProblem::NotUtf8, shown));
        }
        // This catches a raw NUL only. One written as an escape in JSON appears later and is
        // refused where the escape is resolved.
        if (c.codePoint == 0) {
            throw Error(captionTableText(where(i), TableProblem::Nul));
        }
        i += c.length;
    }
}

void CaptionTable::checkName(const Cell& name) const {
    const std::string& text = name.text;
    // Throws NameError, not plain Error, so that callers can tell a bad name from a malformed
    // table. The checks below rely on it not returning: front() needs the text to be non-empty.
    auto refuse = [&](std::size_t offset, TableProblem problem, const std::string& detail) {
        throw NameError(captionTableText(where(offset), problem, detail));
    };
    if (text.empty()) {
        refuse(name.offset, TableProblem::NoName, {});
    }
    // Where a character of the name lies in the file: its own place in a plain field,
    // the field's start when quotes or escapes may have moved it.
    const bool verbatim = bytes_.compare(name.offset, text.size(), text) == 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = decodeUtf8(text, i);
        // For a plain field a/b at offset 20 the slash is reported at 21. With quotes around it,
        // the byte at 20 is the quote, the comparison fails, and 20 is reported.
        const std::size_t at = verbatim ? name.offset + i : name.offset;
        if (control(c.codePoint)) {
            refuse(at, TableProblem::NameControl, codeText(c.codePoint));
        }
        if (invisible(c.codePoint)) {
            refuse(at, TableProblem::NameInvisible, codeText(c.codePoint));
        }
        if (c.codePoint == '/') {
            refuse(at, TableProblem::NameSlash, text);
        }
        i += c.length;
    }
    if (text.front() == '.') {
        refuse(name.offset, TableProblem::NameDot, text);
    }
    const Utf8Char first = decodeUtf8(text, 0);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the last character. For
    // "OK" followed by U+3000, the bytes end in E3 80 80, so the index goes 4, 3, 2 and the whole
    // character is decoded.
    std::size_t lastStart = text.size() - 1;
    while (lastStart > 0 && (static_cast<unsigned char>(text[lastStart]) & 0xC0) == 0x80) {
        --lastStart;
    }
    if (whiteSpace(first.codePoint) || whiteSpace(decodeUtf8(text, lastStart).codePoint)) {
        refuse(name.offset, TableProblem::NameSpace, text);
    }
}

std::size_t CaptionTable::lineOf(std::size_t offset) const {
    offset = std::min(offset, bytes_.size());
    // Line feeds inside quoted CSV fields count as well, so the number is the line in the file,
    // not the number of the record.
    return std::size_t(1) + std::size_t(std::count(bytes_.begin() + long(start_),
                                                   bytes_.begin() + long(offset), '\n'));
}

void CaptionTable::addRow(Row row, std::map<std::string, std::size_t>& seen) {
    checkName(row.name);
    // emplace() leaves an existing entry alone, so on a duplicate it->second is still the first
    // row's offset. Names are compared byte by byte after quotes and escapes are resolved: "OK"
    // and "ok" are two names, while a quoted and a plain ok are one.
    const auto [it, added] = seen.emplace(row.name.text, row.name.offset);
    if (!added) {
        throw NameError(captionTableText(where(row.name.offset), TableProblem::NameTwice,
                                         row.name.text, std::to_string(lineOf(it->second))));
    }
    rows_.push_back(std::move(row));
}

// --- CSV (RFC 4180) ----------------------------------------------------------------------

void CaptionTable::parseCsv() {
    // Each turn of the outer loop takes one empty line or one whole record. An empty header means
    // that the header record is still to come; this works because a record always yields at least
    // one field.
    const std::string& b = bytes_;
    const std::size_t n = b.size();
    std::size_t i = start_;
    std::vector<Cell> header;
    std::size_t nameColumn = 0;
    auto refuse = [&](std::size_t at, TableProblem problem, std::string_view detail = {},
                      std::string_view detail2 = {}) {
        throw Error(captionTableText(where(at), problem, detail, detail2));
    };
    // Line ends: CR LF or LF; a CR alone is refused outside quotes.
    auto lineEnd = [&](std::size_t at) -> std::size_t {
        // Gives the length of the line end at this position, or 0 for another byte. It reads b[at]
        // unchecked, so callers test at < n first.
        if (b[at] == '\n') {
            return 1;
        }
        if (b[at] == '\r') {
            if (at + 1 < n && b[at + 1] == '\n') {
                return 2;
            }
            refuse(at, TableProblem::LoneCr);
        }
        return 0;
    };
    std::map<std::string, std::size_t> seen; // name: offset of its first row

    while (i < n) {
        const std::size_t recordStart = i;
        // Only a line with no bytes at all is skipped. One holding a single space is a record of
        // one field, and after the header it is refused as ragged.
        if (const std::size_t end = lineEnd(i)) {
            i += end; // an empty line between rows (or at the end) is no row
            continue;
        }
        std::vector<Cell> fields;
        for (;;) {
            Cell field;
            field.offset = i;
            if (i < n && b[i] == '"') {
                ++i;
                for (;;) {
                    if (i >= n) {
                        refuse(field.offset, TableProblem::QuoteNotClosed);
                    }
                    if (b[i] == '"') {
                        // A doubled quote stands for one quote and the field goes on; a single one
                        // closes it. Commas and line ends in between are kept as text.
                        if (i + 1 < n && b[i + 1] == '"') {
                            field.text += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field.text += b[i++];
                }
                // Only a comma, a line end or the end of the data may follow the closing quote. A
                // lone CR is refused inside lineEnd().
                if (i < n && b[i] != ',' && lineEnd(i) == 0) {
                    refuse(i, TableProblem::AfterQuote,
                           std::string_view(b).substr(i, decodeUtf8(b, i).length));
                }
            } else {
                while (i < n && b[i] != ',' && b[i] != '\n' && b[i] != '\r') {
                    // A quote opens a quoted field only as its very first byte, so a space before
                    // the quote leads here and is refused.
                    if (b[i] == '"') {
                        refuse(i, TableProblem::QuoteInField);
                    }
                    field.text += b[i++];
                }
            }
            fields.push_back(std::move(field));
            // After a comma another field is always read, even at a line end or the end of the
            // data: "ok," gives two fields, the second empty.
            if (i < n && b[i] == ',') {
                ++i;
                continue;
            }
            if (i < n) {
                i += lineEnd(i);
            }
            break;
        }

        if (header.empty()) {
            header = std::move(fields);
            bool found = false;
            std::map<std::string, std::size_t> titles;
            for (std::size_t c = 0; c < header.size(); ++c) {
                Cell& title = header[c];
                // Titles are names of columns: spaces around them are layout.
                const std::size_t first = title.text.find_first_not_of(' ');
                title.text =
                    first == std::string::npos
                        ? std::string()
                        : title.text.substr(first, title.text.find_last_not_of(' ') - first + 1);
                if (title.text.empty()) {
                    refuse(title.offset, TableProblem::EmptyTitle);
                }
                std::string key;
                for (const char ch : title.text) {
                    key += asciiLower(ch);
                }
                // Keys are in lower case, so "EN" and "en" clash, and "Name" serves as the name
                // column.
                if (!titles.emplace(key, c).second) {
                    refuse(title.offset, TableProblem::TitleTwice, title.text);
                }
                if (key == "name") {
                    found = true;
                    nameColumn = c;
                } else {
                    languages_.push_back(title.text);
                }
            }
            if (!found) {
                refuse(recordStart, TableProblem::NoNameColumn);
            }
            if (languages_.empty()) {
                refuse(recordStart, TableProblem::NoLanguage);
            }
            continue;
        }
        if (fields.size() != header.size()) {
            refuse(recordStart, TableProblem::Ragged, std::to_string(fields.size()),
                   std::to_string(header.size()));
        }
        Row row;
        row.name = std::move(fields[nameColumn]);
        // Captions keep the order of the header without the name column, so captions[k] belongs to
        // languages_[k].
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (c != nameColumn) {
                row.captions.push_back(std::move(fields[c]));
            }
        }
        addRow(std::move(row), seen);
    }
    // Reached when the file holds nothing but empty lines, or nothing at all.
    if (header.empty()) {
        refuse(start_, TableProblem::NoNameColumn);
    }
}

// --- JSON (RFC 8259), one object of strings ------------------------------------------------

void CaptionTable::parseJson() {
    // The lambdas below share i by reference: skipSpace and string move it, while hex4 only looks
    // ahead. languages_ is left empty, which is how column() recognizes a JSON table.
    const std::string& b = bytes_;
    const std::size_t n = b.size();
    std::size_t i = start_;
    auto refuse = [&](std::size_t at, TableProblem problem, std::string_view detail = {}) {
        throw Error(captionTableText(where(at), problem, detail));
    };
    auto skipSpace = [&] {
        while (i < n && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r')) {
            ++i;
        }
    };
    auto hex4 = [&](std::size_t at) -> long {
        if (at + 4 > n) {
            return -1;
        }
        long value = 0;
        for (std::size_t k = at; k < at + 4; ++k) {
            const char c = b[k];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) {
                return -1;
            }
            value = value * 16 + digit;
        }
        return value;
    };
    // A string at b[i] == '"'; i ends after its closing quote.
    auto string = [&]() -> Cell {
        Cell cell;
        cell.offset = i;
        ++i;
        for (;;) {
            if (i >= n) {
                refuse(cell.offset, TableProblem::QuoteNotClosed);
            }
            const unsigned char c = static_cast<unsigned char>(b[i]);
            if (c == '"') {
                ++i;
                return cell;
            }
            // c is unsigned, so the bytes of multi-byte characters, 0x80 and up, do not pass for
            // control characters.
            if (c < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "%04X", unsigned(c));
                refuse(i, TableProblem::ControlInString, code);
            }
            if (c != '\\') {
                cell.text += char(c);
                ++i;
                continue;
            }
            const std::size_t escape = i;
            const char e = i + 1 < n ? b[i + 1] : '\0';
            // The two strings run in parallel: the position of the escape letter in simple picks
            // the byte in plain, so n at index 5 gives a line feed. '\0' marks the end of the data
            // and is kept from strchr(), which would match it to the string's terminator.
            const char* simple = "\"\\/bfnrt";
            const char* plain = "\"\\/\b\f\n\r\t";
            if (const char* p = e != '\0' ? std::strchr(simple, e) : nullptr) {
                cell.text += plain[p - simple];
                i += 2;
                continue;
            }
            if (e != 'u' || hex4(i + 2) < 0) {
                // The excerpt is cut to the bytes that are left, for an escape broken off at the
                // end of the file.
                const std::size_t shown = std::min<std::size_t>(e == 'u' ? 6 : 2, n - i);
                refuse(escape, TableProblem::BadEscape, std::string_view(b).substr(i, shown));
            }
            char32_t code = char32_t(hex4(i + 2));
            i += 6;
            if (code >= 0xDC00 && code <= 0xDFFF) {
                refuse(escape, TableProblem::LoneSurrogate, std::string_view(b).substr(escape, 6));
            }
            if (code >= 0xD800 && code <= 0xDBFF) {
                const long low = i + 1 < n && b[i] == '\\' && b[i + 1] == 'u' ? hex4(i + 2) : -1;
                if (low < 0xDC00 || low > 0xDFFF) {
                    refuse(escape, TableProblem::LoneSurrogate,
                           std::string_view(b).substr(escape, 6));
                }
                code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                i += 6;
            }
            if (code == 0) {
                refuse(escape, TableProblem::Nul);
            }
            appendUtf8(cell.text, code);
        }
    };

    skipSpace();
    if (i >= n || b[i] != '{') {
        refuse(i, TableProblem::NotObject);
    }
    ++i;
    skipSpace();
    std::map<std::string, std::size_t> seen;
    if (i < n && b[i] == '}') {
        ++i;
    } else {
        for (;;) {
            skipSpace();
            // A comma after the last pair is refused here, since the loop then expects another
            // name and finds the closing brace.
            if (i >= n || b[i] != '"') {
                refuse(i, TableProblem::ExpectedName);
            }
            Row row;
            row.name = string();
            skipSpace();
            if (i >= n || b[i] != ':') {
                refuse(i, TableProblem::ExpectedColon);
            }
            ++i;
            skipSpace();
            if (i >= n || b[i] != '"') {
                refuse(i, TableProblem::NotString, row.name.text);
            }
            row.captions.push_back(string());
            // The name is checked only after its caption has been read, so a malformed caption is
            // reported ahead of a bad name in the same pair.
            addRow(std::move(row), seen);
            skipSpace();
            if (i < n && b[i] == ',') {
                ++i;
                continue;
            }
            if (i < n && b[i] == '}') {
                ++i;
                break;
            }
            refuse(i, TableProblem::ExpectedComma);
        }
    }
    skipSpace();
    if (i < n) {
        refuse(i, TableProblem::AfterEnd);
    }
}

} // namespace tessaly
