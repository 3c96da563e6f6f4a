#pragma once
// The one exception type of the program: it carries the text the error box shows.

#include <stdexcept>
#include <string>

namespace tessaly {

class Error : public std::runtime_error {
public:
    /// systemError: the errno value behind a failed file operation, 0 when there is none.
    explicit Error(const std::string& text, int systemError = 0)
        : std::runtime_error(text), systemError_(systemError) {}
    const std::string& text() const { return text_ = what(), text_; }
    /// The errno value the text was made from (0: none). The window shows the text alone;
    /// the command line adds the system's own words for it as the reason.
    int systemError() const { return systemError_; }

private:
    mutable std::string text_;
    int systemError_ = 0;
};

} // namespace tessaly
