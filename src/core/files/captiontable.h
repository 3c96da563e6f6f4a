#pragma once
// A caption table: one design made in every language, one picture or set per row. The
// table is a UTF-8 CSV file (RFC 4180: a header row, fields separated by commas, records
// by CR LF or LF, quoted fields with doubled quotes) with a `name` column and one column
// per language ("en", "de", "ja"...), or a JSON object {"name": "caption", ...} with one
// caption per name. Every refusal is an Error whose text names the file, the line and
// the column (in characters, from 1) where the problem is.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

namespace tessaly {

class CaptionTable {
public:
    /// A row's name that cannot name files, or one given twice. The exporter refuses the
    /// run for it as it refuses two pictures written to one file.
    class NameError : public Error {
    public:
        using Error::Error;
    };

    /// One field: its text (UTF-8, quotes and escapes resolved) and where it starts in
    /// the file, as a byte offset.
    struct Cell {
        std::string text;
        std::size_t offset = 0;
    };
    struct Row {
        Cell name;
        std::vector<Cell> captions; ///< one per language column; a JSON table's one caption
    };

    /// Larger files are refused: a caption table is a few kilobytes.
    static constexpr std::size_t kMaxBytes = std::size_t(16) << 20;

    /// Reads and parses the file at path (a regular file only, as designs are read).
    /// Throws Error: the file's own error text when it cannot be read, else as parse().
    static CaptionTable read(const std::string& path);
    /// Parses the bytes of a table; file names it in the messages. A name ending in
    /// ".json" is read as JSON, one ending in ".csv" as CSV, any other as JSON when its
    /// first character other than white space is "{", else as CSV. A UTF-8 byte order
    /// mark at the start is skipped. Throws Error (NameError for the names).
    static CaptionTable parse(std::string_view bytes, const std::string& file);

    /// The language columns' titles in the order of the header; empty for a JSON table.
    const std::vector<std::string>& languages() const { return languages_; }
    /// The rows in the order of the file.
    const std::vector<Row>& rows() const { return rows_; }
    /// The index of the column for language (ASCII letters compared without case, so
    /// "zh-hans" finds "zh-Hans"); an empty language is the first column. A JSON table has
    /// one column, 0, for any language. Empty when the table has no such column.
    std::optional<std::size_t> column(std::string_view language) const;
    /// "ui.csv, line 3, column 7": where a byte offset of the file lies.
    std::string where(std::size_t offset) const;
    /// The file as messages name it.
    const std::string& file() const { return file_; }

    /// Refuses a name that cannot name files: an empty one, one with a "/" (a folder), a
    /// control character or an invisible formatting character (bidirectional controls,
    /// zero-width characters: the name shown would not be the name written), one that
    /// starts with a dot (hidden files) and one that starts or ends with white space.
    /// Throws NameError naming the place in the file.
    void checkName(const Cell& name) const;

private:
    CaptionTable(std::string_view bytes, std::string file);
    void parseCsv();
    void parseJson();
    /// Refuses what no table may hold anywhere: bytes that are not UTF-8, and NUL.
    void checkText() const;
    /// The line (from 1) of a byte offset.
    std::size_t lineOf(std::size_t offset) const;
    /// Checks the row's name, refuses one seen before (seen: name to the offset of its
    /// first row) and appends the row.
    void addRow(Row row, std::map<std::string, std::size_t>& seen);

    std::string bytes_;
    std::string file_;
    std::size_t start_ = 0; ///< after the byte order mark
    std::vector<std::string> languages_;
    std::vector<Row> rows_;
};

} // namespace tessaly
