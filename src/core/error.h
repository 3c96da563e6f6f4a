#pragma once
// The one exception type of the program: it carries the text the error box shows.

#include <stdexcept>
#include <string>

namespace tessaly {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
    const std::string& text() const { return text_ = what(), text_; }

private:
    mutable std::string text_;
};

} // namespace tessaly
