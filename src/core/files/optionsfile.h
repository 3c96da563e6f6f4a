#pragma once
// The options file "tessaly2.opt": four raw bytes (three switches and the JPEG
// compression level) and CR LF, in the directory the program was started from.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/options.h"

namespace tessaly {

class OptionsFile {
public:
    static constexpr const char* kFileName = "tessaly2.opt";

    /// What a file says, in the order the window applies it: each switch may only turn
    /// its option on (byte equal to 1), the level is taken whatever it is.
    struct Content {
        bool exportpressed = false; ///< byte 0 is 1
        bool showstatus = false;    ///< byte 1 is 1
        bool progressive = false;   ///< byte 2 is 1
        uint8_t compression = 26;   ///< byte 3, 0 to 255
    };

    /// The options file in folder startdir (FileNames::join: no second "/" after a
    /// folder ending in one, as "/" does; an empty startdir gives the bare name).
    static std::string path(const std::string& startdir);

    /// The options file of a start with --config-options: "tessaly/tessaly2.opt" in the
    /// user's configuration folder, which is xdgConfigHome when that is an absolute path
    /// and home + "/.config" otherwise (the XDG base directory rule; null counts as
    /// unset). Empty when neither gives an absolute folder.
    static std::string configPath(const char* xdgConfigHome, const char* home);

    /// The first four bytes of a file's bytes. A byte 26 ends the data: it and every
    /// position after it read as 26, as does every position a short file lacks.
    static Content decode(std::string_view bytes);

    /// Switches on what content switches on and sets the level; options that content
    /// does not switch on keep their state.
    static void apply(const Content& content, Options& options);

    /// Reads the first four bytes of the file at path, never more. Throws Error with the
    /// file error text when it cannot be opened or read (anything but a regular file is
    /// refused, see InputFile); a short or empty file is no error.
    static Content read(const std::string& path);

    /// The six bytes: the three switches as 1 or 0, the low byte of compression, CR LF.
    static std::string serialize(const Options& options);

    /// Writes serialize() to path, replacing an existing file only once the new content
    /// is complete on disk. Throws Error with the file error text; the previous file is
    /// then unchanged.
    static void write(const std::string& path, const Options& options);
};

} // namespace tessaly
