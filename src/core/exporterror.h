#pragma once
// An export failure: the error box's text, and which picture of the export failed, so the
// window knows whether it still shows the pressed look.

#include <string>

#include "core/error.h"

namespace tessaly {

class ExportError : public Error {
public:
    enum class Picture {
        Normal,  ///< the first file: nothing was drawn, nothing was written
        Pressed, ///< the pressed file: the normal file is written; the pressed look stays
    };

    ExportError(const std::string& text, Picture picture, int systemError = 0)
        : Error(text, systemError), picture_(picture) {}
    Picture picture() const { return picture_; }

private:
    Picture picture_;
};

} // namespace tessaly
