#pragma once
// Picture export: the button rendered off-screen exactly as the preview shows it, the
// picture rectangles copied out of it, encoded as JPEG, Windows bitmap or PNG and written
// to files. The designer window's Export and the command-line exporter both go through
// these functions, so both write the same bytes for the same design and options.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/atomicfile.h"
#include "core/base/options.h"
#include "core/base/picture.h"
#include "core/base/rect.h"
#include "core/base/rgb.h"
#include "core/export/exporterror.h"
#include "core/export/pictureformats.h"
#include "core/render/buttondesign.h"

namespace tessaly {

class TextRenderer;

class ButtonExporter {
public:
    /// Called while an export runs, so the window can mirror the preview on its own
    /// surface. Either may be empty.
    struct Hooks {
        /// Right after the pressed look was drawn for the pressed picture; the window draws
        /// it too (drawbuttonpressed). If the pressed file then fails, pressedDrawn has run
        /// and normalRedrawn never does: the window keeps the pressed look and flag.
        std::function<void()> pressedDrawn;
        /// After the pressed file was written and the normal look drawn again; the window
        /// draws it (drawbutton(0)) and clears pressedshown.
        std::function<void()> normalRedrawn;
    };

    struct Result {
        std::vector<std::string> files; ///< written, in the order written
        /// The status text for the status bar; the window shows it only while
        /// status messages are on. Empty when nothing was exported.
        std::string statusText;
    };

    /// text draws the caption and must outlive the exporter. buttonFace is the system
    /// colour the preview is cleared with; it shows in the pressed JPEG of an odd size.
    explicit ButtonExporter(TextRenderer& text, Rgb buttonFace = kDefaultButtonFace);

    /// Renders, encodes and writes the normal picture to normalPath and then, when
    /// pressedPath is not empty, the pressed picture to pressedPath. JPEG takes quality
    /// and progressive from options (compression and progressive); exportpressed is not
    /// looked at here. Each file is encoded completely in memory before it is written,
    /// and written through a temporary file, so a failure never leaves an empty or
    /// partial file and never destroys an existing one.
    /// Throws ExportError with the error box text: "Datei <path> kann nicht erstellt
    /// werden", "Stream-Write-Fehler", "JPEG-Fehler #<n>", "PNG-Fehler: <text>", or
    /// "Zu wenig Arbeitsspeicher" for a size too large to render. A failing file stops the
    /// export: no later file is written.
    Result exportFiles(const ButtonDesign& design, const Options& options, PictureFormat format,
                       const std::string& normalPath, const std::string& pressedPath,
                       const Hooks& hooks = {});

    /// The files of one export, encoded and not yet written: what prepareFiles makes so
    /// that the writing (which waits for the disk) can run on another thread.
    struct Prepared {
        std::string normalPath;
        std::string normalBytes;
        std::string pressedPath; ///< empty: no pressed file
        std::string pressedBytes;
        /// The pressed picture could not be encoded: write() writes the normal file and
        /// then throws this text (ExportError, Picture::Pressed), as exportFiles would.
        std::string pressedError;
        std::string statusText;

        /// Writes the normal file and then the pressed one, with exportFiles' failures.
        /// Touches nothing but the two files, so several may run at once.
        Result write() const;
    };
    /// Renders and encodes everything exportFiles writes, without writing it and without
    /// hooks. Throws ExportError (Picture::Normal) when the normal picture cannot be made.
    Prepared prepareFiles(const ButtonDesign& design, const Options& options, PictureFormat format,
                          const std::string& normalPath, const std::string& pressedPath);

    /// The normal and the pressed picture of one design, as they are encoded.
    struct Pictures {
        Picture normal;
        Picture pressed; ///< empty (0 x 0) unless asked for
    };
    /// Renders off-screen and copies the format's rectangles. Throws ExportError
    /// (Picture::Normal) "Zu wenig Arbeitsspeicher" when the size is too large to render.
    Pictures render(const ButtonDesign& design, PictureFormat format, bool withPressed);

    /// The file's bytes for one picture in one format.
    static std::string encode(const Picture& picture, PictureFormat format, const Options& options);

    /// The error box text of a file that could not be written: "Datei <path> kann nicht
    /// erstellt werden" when it could not be created, else "Stream-Write-Fehler".
    static ExportError writeError(const std::string& path, const AtomicFile::Failure& failure,
                                  ExportError::Picture picture);
    /// The file extension a format is written with: ".jpg", ".bmp", ".png".
    static std::string extension(PictureFormat format);
    /// "Button exported in JPEG format", "Button and pressed Button exported in Bitmap
    /// format", ...
    static std::string statusText(PictureFormat format, bool withPressed);
    /// Writes bytes to path through a temporary file (AtomicFile). Throws ExportError of
    /// picture: "Datei <path> kann nicht erstellt werden" or "Stream-Write-Fehler".
    static void writeFile(const std::string& path, const std::string& bytes,
                          ExportError::Picture picture);

    /// The W x H rectangle (preview coordinates) a picture is copied from: the button
    /// rectangle for the normal picture and the pressed JPEG; one pixel left and up of it
    /// for the pressed bitmap and every format whose row says so.
    static Rect copyRect(uint32_t width, uint32_t height, PictureFormat format, bool pressed);
    /// The off-screen surface in preview coordinates: everything either look of a W x H
    /// button draws or erases (the erase rectangle of that size), however large the
    /// button, so no size is ever cropped.
    static Rect surfaceBounds(uint32_t width, uint32_t height);
    /// Surfaces larger than this many pixels are refused instead of allocated.
    static constexpr uint64_t kMaxSurfacePixels = uint64_t(1) << 26;

private:
    TextRenderer& text_;
    Rgb buttonFace_;
};

} // namespace tessaly
