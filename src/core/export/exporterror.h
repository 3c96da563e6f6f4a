#pragma once
// An export failure: the error box's text, and which picture of the export failed, so the
// window knows whether it still shows the pressed look.

#include <new>
#include <string>

#include "core/base/error.h"
#include "core/base/errortext.h"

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

    /// Runs one step of an export and returns its result; every failure leaves it as an
    /// ExportError of picture: an ExportError as it is, any other Error with its text and
    /// system error, a failed allocation as "Zu wenig Arbeitsspeicher".
    template <typename Step> static auto guard(Picture picture, Step&& step) {
        try {
            return step();
        } catch (const ExportError&) {
            throw;
        } catch (const Error& e) {
            throw ExportError(e.what(), picture, e.systemError());
        } catch (const std::bad_alloc&) {
            throw ExportError(kOutOfMemory, picture);
        }
    }

private:
    Picture picture_;
};

} // namespace tessaly
