#pragma once
// The exporter's option table: each option's names, value, --help section and text, and
// what it stores; looked up by long name (or an unambiguous start of one) and by letter.
// For the command line's own sources.

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commandline.h"

namespace tessaly::cli::commandlineparts {

// What the options set while the command line is read.
struct Parsing {
    CommandLine cl;
    std::set<std::string> given; // long names of the options given
};

// Views of string literals (and of one string built once), so that the table costs no
// allocation: it is built on every run of the exporter.
struct Option {
    std::string_view longName; ///< without "--"
    char shortName = 0;        ///< 0: none
    std::string_view alias;    ///< another long name for the same option; may be empty
    std::string_view value;    ///< the value's placeholder; empty: a switch
    std::string_view section;  ///< the --help section it is listed in
    std::string_view help;     ///< lines separated by '\n'
    /// Stores the option; name is the option as the messages spell it ("--quality").
    void (*apply)(Parsing& p, const std::string& name, const std::string& value);
    /// The value may be left out: it is then taken only as "--name=value" (getopt_long's
    /// optional argument), and without one the option is applied with an empty value.
    bool optionalValue = false;
};

// Every option, in the order --help lists them. A new option is one row here; a new
// design flag is a row of the design field table.
const std::vector<Option>& options();

// The option a long name stands for, with the name as the messages spell it: an exact
// name or alias, or else the one option that name is the start of.
std::pair<const Option*, std::string> findLong(const std::string& name, const std::string& arg);

const Option* findShort(char c);

} // namespace tessaly::cli::commandlineparts
