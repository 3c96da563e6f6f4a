#pragma once
// The values of the exporter's options as the command line gives them: whole numbers,
// lists of numbers, colours, design texts, format words, and the checks on names a set's
// files are given. For the command line's own sources.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/commandline.h"

namespace tessaly::cli::commandlineparts {

long integerIn(const std::string& option, const std::string& text, long low, long high);

std::vector<std::string> split(const std::string& text, char separator);

// Numbers separated by separator, each from low to high; form names them ("W,H"), and
// alternative, when not empty, another form the option takes (", or #RRGGBB").
std::vector<int32_t> numbersIn(const std::string& option, const std::string& text,
                               std::size_t count, char separator, const std::string& form, long low,
                               long high, const std::string& alternative = {});

struct Colour {
    int32_t red;
    int32_t green;
    int32_t blue;
};

// A colour as three numbers R,G,B, or as "#RRGGBB": a '#' and two hexadecimal digits
// (either case) for each channel, as web pages and colour pickers write it.
Colour colourIn(const std::string& option, const std::string& text);

// Command-line text as the design holds it: UTF-8, any script, without the characters a
// button file cannot hold (so that what is exported can also be saved and reopened).
std::string designText(const std::string& option, const std::string& utf8);

// With --css or --atlas a name that text holds (the class, url(), JSON strings) must be
// valid UTF-8: a page or a JSON reader would decode it as another name. what names it in
// the refusal ("the output name", "the design name"), from the batch design it came from.
void requireUtf8Name(const CommandLine& cl, const std::string& from, const std::string& what,
                     const std::string& path);

// With --css a set's class is named after a file (the output's, a packed design's): an
// HTML class attribute splits at blanks (space, tab, line feed, form feed, carriage
// return), so a name holding one could not be used, and is refused.
void requireClassName(const CommandLine& cl, const std::string& from, const std::string& what,
                      const std::string& path);

// A set's files are named after its output, and its CSS and atlas hold that name: refused
// are an output with no name before its extension (".png" would give hidden files and an
// empty class) and a name requireUtf8Name refuses. design: the batch design the output is
// made from, named in the message; empty for a single export.
void refuseSetOutputName(const CommandLine& cl, const std::string& design,
                         const std::string& output);

std::string lower(std::string s);

// "jpg, bmp or png", "jpg|bmp|png": the format words of the table.
std::string formatWords(const char* join, const char* lastJoin);

} // namespace tessaly::cli::commandlineparts
