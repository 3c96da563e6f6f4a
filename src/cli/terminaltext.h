#pragma once
// Text for the terminal: file names can hold any byte but the slash and NUL, and control
// characters among them would move the cursor, change colours or retitle the window when
// a message names the file. They are shown escaped instead.

#include <string>
#include <string_view>

namespace tessaly::cli {

class TerminalText {
public:
    /// text with every control character written out: \t, \n, \r and \xHH for the other
    /// C0 controls and DEL, \u0080 ... \u009F for the C1 controls, \u202A ... \u202E and
    /// \u2066 ... \u2069 for the bidirectional controls, and \xHH for each byte that is
    /// not part of valid UTF-8 (a terminal may take a lone 0x9B as a control sequence); a
    /// backslash is doubled, so every escape is told from the text. Everything else,
    /// printable UTF-8 included, stays as it is.
    static std::string escaped(std::string_view text);
    /// The system's reason for errno value error (strerror), in the user's language. The
    /// language is looked up at the first call, not at start-up: that takes several file
    /// reads, and a run that reports nothing needs none of them.
    static std::string systemReason(int error);
};

} // namespace tessaly::cli
