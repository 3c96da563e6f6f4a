#pragma once
// Every rule by which the program makes one file name from another. The rules differ on
// purpose (which dot starts an extension, which separators end a folder), so each has a
// name and the reason it is that way; callers never search names for dots themselves.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class FileNames {
public:
    // --- Where a name's file-name part starts ---------------------------------------

    /// After the last '/': the one folder separator of the paths this system opens.
    static std::size_t nameStart(std::string_view path);
    /// The folder part of path: everything before its last '/', "/" for a name right
    /// under the root, and empty for a bare name (which lives in the working directory).
    static std::string folder(std::string_view path);
    /// The file-name part of path: everything after its last '/' (empty for "folder/").
    static std::string name(std::string_view path);
    /// After the last '/' or '\\': the export dialog's name may be written the Windows
    /// way ("C:\pics\ok.bmp"), and a dot in such a folder name must not cut it.
    static std::size_t dialogNameStart(std::string_view path);

    // --- Which dot starts an extension -----------------------------------------------

    /// The window's export: the name cut just before the FIRST dot of its file-name part
    /// (dialogNameStart), so "my.new.button.jpg" gives "my", as the designer always did.
    static std::string cutextension(std::string name);
    /// The command line's names: the position of the LAST dot of the file-name part
    /// (nameStart), npos when it has none; users name "web/ok.v2.jpeg" and mean ".jpeg".
    static std::size_t extensionDot(std::string_view path);
    /// The extension from extensionDot with its dot (".jpeg"), empty when there is none.
    static std::string extension(std::string_view path);
    /// A design's name for a batch output: its file-name part without the extension from
    /// its last dot, except that a leading dot is no extension (".hidden.tl2" gives
    /// ".hidden", ".tl2" stays ".tl2"), so no output is called just ".jpg".
    static std::string stem(std::string_view path);

    // --- The names made from those rules ---------------------------------------------

    /// The window's export file: cutextension(fileName) and the format's extension
    /// (".jpg"), so whatever extension the user typed the file matches its format.
    static std::string exportName(std::string fileName, std::string_view extension);
    /// Refuses an export name whose file-name part (dialogNameStart) starts with a dot or
    /// is empty: cut at its first dot it would be nothing, and the export would write a
    /// hidden ".png" and "pressed.png". Throws Error with dotExportNameText.
    static void refuseHiddenExportName(std::string_view fileName);
    /// Whether a and b are one existing file (the same device and inode), however each is
    /// spelled: through links, with "." or "..", relative or absolute.
    static bool sameExistingFile(const std::string& a, const std::string& b);
    /// Throws Error (textureOverwriteText) when one of outputs is the texture's file: the
    /// export would replace the picture it draws with.
    static void refuseTextureOverwrite(const std::string& texture,
                                       const std::vector<std::string>& outputs);
    /// The window's pressed file: exportName without its extension (which it always
    /// ends in), then "pressed" and the extension: "C:\pics\ok.bmp" gives
    /// "C:\pics\okpressed.bmp".
    static std::string pressedName(const std::string& exportName, std::string_view extension);
    /// The command line's pressed file: OUTPUT's own extension kept (extensionDot), so
    /// "web/ok.jpeg" gives "web/okpressed.jpeg"; a name without one gets "pressed"
    /// appended.
    static std::string pressedOutputName(const std::string& output);
    /// folder and name joined by one '/': none is added when folder already ends in one
    /// (as "/" does), and an empty folder gives the bare name (the working directory).
    static std::string join(const std::string& folder, const std::string& name);
    /// DIR/STEM.EXT for a batch: the design's stem, the format's extension, in dir.
    static std::string batchOutputName(const std::string& dir, const std::string& design,
                                       std::string_view extension);
    /// The output of one row of a caption table, called name: OUTPUT with "-" and name
    /// before its extension (extensionDot), so "web/ui.png" and "ok" give
    /// "web/ui-ok.png"; a name without extension gets them appended.
    static std::string rowOutputName(const std::string& output, std::string_view name);
};

} // namespace tessaly
