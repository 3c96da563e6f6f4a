#include "core/base/errortext.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>

#include "core/base/cp1252.h"
#include "core/base/filenames.h"
#include "core/base/unicodetext.h"

namespace tessaly {

namespace {

// Windows system error codes used below.
constexpr int kFileNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr int kPathNotFound = 3;      // ERROR_PATH_NOT_FOUND
constexpr int kTooManyOpenFiles = 4;  // ERROR_TOO_MANY_OPEN_FILES
constexpr int kAccessDenied = 5;      // ERROR_ACCESS_DENIED
constexpr int kInvalidHandle = 6;     // ERROR_INVALID_HANDLE
constexpr int kNotEnoughMemory = 8;   // ERROR_NOT_ENOUGH_MEMORY
constexpr int kSharingViolation = 32; // ERROR_SHARING_VIOLATION
constexpr int kFileExists = 80;       // ERROR_FILE_EXISTS
constexpr int kDiskFull = 112;        // ERROR_DISK_FULL
constexpr int kFileTooLarge = 223;    // ERROR_FILE_TOO_LARGE
constexpr int kIoDevice = 1117;       // ERROR_IO_DEVICE

} // namespace

int systemErrorCode(int errnoValue) {
    switch (errnoValue) {
    case ENOENT: // no such file
        return kFileNotFound;
    case ENOTDIR:      // a folder of the path is a file
    case ENAMETOOLONG: // Windows answers an overlong path with path-not-found as well
    case ELOOP:        // the path cannot be resolved
        return kPathNotFound;
    case EMFILE: // per process
    case ENFILE: // system wide
        return kTooManyOpenFiles;
    case EACCES: // permission bits, or a read-only file we refuse to replace
    case EPERM:  // immutable file, or the operation is not permitted
    case EISDIR: // Windows denies access when a folder is opened as a file
    case EROFS:  // read-only file system: reported like a read-only file, the clearest text
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case ENOMEM:
        return kNotEnoughMemory;
    case EBUSY:   // device or file in use
    case ETXTBSY: // a running program's file
        return kSharingViolation;
    case EEXIST:
        return kFileExists;
    case ENOSPC: // no space left on the device
    case EDQUOT: // the user's quota is used up: to the user the same as a full disk
        return kDiskFull;
    case EFBIG:
        return kFileTooLarge;
    case EIO:
        return kIoDevice;
    default:
        // No Windows equivalent: the errno value itself, so the report still
        // identifies the cause.
        return errnoValue;
    }
}

std::string fileErrorText(int errnoValue) {
    const int code = systemErrorCode(errnoValue);
    switch (code) {
    case kFileNotFound:
        return "Datei nicht gefunden";
    case kPathNotFound:
        return "Ungültiger Dateiname";
    case kTooManyOpenFiles:
        return "Zu viele Dateien geöffnet";
    case kAccessDenied:
        return "Dateizugriff verweigert";
    default:
        return "I/O-Fehler " + std::to_string(code);
    }
}

std::string pathErrorText(int errnoValue, const std::string& path) {
    if (errnoValue == ENOENT) {
        const std::string folder = FileNames::folder(path);
        // A bare name lives in the working directory, which exists.
        if (!folder.empty()) {
            struct stat info {};
            if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                return fileErrorText(ENOTDIR);
            }
        }
    }
    return fileErrorText(errnoValue);
}

std::string saveErrorText(const AtomicFile::Failure& failure, const std::string& path) {
    return failure.stage == AtomicFile::Stage::Create ? pathErrorText(failure.errnoValue, path)
                                                      : fileErrorText(failure.errnoValue);
}

std::string notAFileText(const std::string& path, FileKind kind) {
    switch (kind) {
    case FileKind::Fifo:
        return path + " is a FIFO (named pipe), not a file";
    case FileKind::Device:
        return path + " is a device, not a file";
    case FileKind::Socket:
        return path + " is a socket, not a file";
    case FileKind::Other:
        break;
    }
    return path + " is not a file";
}

std::string outOfRangeText(int line, const char* field, int32_t value, int32_t low, int32_t high) {
    return "Line " + std::to_string(line) + ": " + field + " " + std::to_string(value) +
           " is outside the allowed range " + std::to_string(low) + " to " + std::to_string(high);
}

std::string designTooLongText(std::size_t maxBytes) {
    return "The design cannot be read: its twenty lines do not end within the first " +
           std::to_string(maxBytes) + " bytes";
}

std::string extendedTooLongText(std::size_t maxBytes) {
    return "The design cannot be read: its extended lines are too long (they do not end "
           "within the first " +
           std::to_string(maxBytes) + " bytes)";
}

std::string visibleText(std::string_view bytes) {
    static constexpr const char* kControlNames[32] = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    // Spaces are visible between other characters only.
    const std::size_t first = bytes.find_first_not_of(' ');
    const std::size_t last = bytes.find_last_not_of(' ');
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (bytes.substr(i, 3) == "\xEF\xBB\xBF") {
            out += "<BOM>";
            i += 2;
        } else if (c < 32) {
            out += std::string("<") + kControlNames[c] + ">";
        } else if (c == 127) {
            out += "<DEL>";
        } else if (c == 0xA0) {
            out += "<NBSP>";
        } else if (c == 0xAD) {
            out += "<SHY>";
        } else if (c == ' ' && (first == std::string_view::npos || i < first || i > last)) {
            out += "<SP>";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += cp1252ToUtf8(bytes.substr(i, 1));
        }
    }
    return out;
}

std::string extendedLineStopText(int line, std::string_view lineBytes, long long linesAfter,
                                 bool allCounted) {
    constexpr std::size_t kShown = 40;
    std::string text = "Line " + std::to_string(line) + ": ";
    if (lineBytes.empty()) {
        text += "an empty line";
    } else {
        text += '"';
        text += visibleText(lineBytes.substr(0, kShown));
        text += lineBytes.size() > kShown ? "...\"" : "\"";
    }
    text += " is not a key=value line, so ";
    if (!allCounted) {
        text += "it and whatever follows it";
        if (linesAfter > 0) {
            text += " (at least " + std::to_string(linesAfter) +
                    (linesAfter == 1 ? " more line)" : " more lines)");
        }
        text += " were not read";
    } else if (linesAfter == 0) {
        text += "it was not read";
    } else {
        text += "it and the " + std::to_string(linesAfter) +
                (linesAfter == 1 ? " line" : " lines") + " after it were not read";
    }
    return text;
}

std::string unknownKeysText(const std::vector<std::string>& keys, std::size_t more) {
    std::string text = "ignored what this version does not know: ";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        text += (i == 0 ? "" : ", ") + keys[i];
    }
    if (more > 0) {
        text += " and " + std::to_string(more) + " more";
    }
    return text;
}

std::string nulValueText(int line, std::string_view key, std::string_view value) {
    constexpr std::size_t kShown = 40;
    return "Line " + std::to_string(line) + ": " + std::string(key) + "=" +
           visibleText(value.substr(0, kShown)) + (value.size() > kShown ? "..." : "") +
           " is not allowed; a value cannot hold a NUL character";
}

std::string textureOverwriteText(const std::string& texture, const std::string& output) {
    return "The export would overwrite the design's texture " + texture + " with " + output +
           "; nothing was written";
}

std::string unstorableText(const char* what) {
    return std::string("The ") + what +
           " contains a carriage return or Ctrl-Z character, which a button file cannot hold; "
           "the design was not saved";
}

std::string unstorableUtf8Text(std::string_view what) {
    return "The " + std::string(what) +
           " is not valid UTF-8, which a button file cannot hold; "
           "the design was not saved";
}

std::string badValueText(int line, std::string_view key, std::string_view value,
                         std::string_view takes) {
    constexpr std::size_t kShown = 40;
    std::string shown = visibleText(value.substr(0, kShown));
    if (value.size() > kShown) {
        shown += "...";
    }
    return "Line " + std::to_string(line) + ": " + std::string(key) + "=" + shown +
           " is not allowed; " + std::string(key) + " takes " + std::string(takes);
}

std::string malformedUtf8LineText(int line, std::string_view key, std::size_t position,
                                  unsigned char byte) {
    char where[64];
    std::snprintf(where, sizeof where,
                  " is not valid UTF-8 (byte 0x%02X at position %zu of the value)", byte, position);
    return "Line " + std::to_string(line) + ": " + std::string(key) + "=" + where;
}

std::string missingGlyphsText(const std::vector<char32_t>& characters) {
    std::string text = "no installed font has the caption's ";
    for (std::size_t i = 0; i < characters.size(); ++i) {
        text += (i == 0 ? "" : ", ") + characterName(characters[i]);
    }
    return text + (characters.size() == 1 ? "; it is drawn as a box" : "; they are drawn as boxes");
}

std::string droppedUtf8LineText(int classicLine, std::string_view key, std::string_view what) {
    return "the extended " + std::string(what) + " was dropped: line " +
           std::to_string(classicLine) + " no longer matches " + std::string(key) +
           "= (a program that knows only Windows-1252 changed it), so line " +
           std::to_string(classicLine) + " is used";
}

std::string unstorablePathText(std::string_view what, std::string_view path) {
    return "The " + std::string(what) + " path " + std::string(path) +
           " has a character that a button file cannot hold (it keeps Windows-1252); the "
           "design was not saved";
}

std::string textureErrorText(std::string_view path, std::string_view reason) {
    return "Texture " + std::string(path) + ": " + std::string(reason);
}

std::string damagedPictureText(std::string_view kind, std::string_view detail) {
    std::string text = "damaged " + std::string(kind) + " picture";
    if (!detail.empty()) {
        text += " (" + std::string(detail) + ")";
    }
    return text;
}

std::string pictureNotReadText(std::string_view what) {
    return std::string(what) + " are not read";
}

std::string pictureTooLargeText(uint64_t width, uint64_t height, uint32_t maxSide) {
    return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels; a texture may have at most " + std::to_string(maxSide) + " x " +
           std::to_string(maxSide);
}

std::string jpegTooManyScansText(uint32_t maxScans, uint32_t maxPassesPerBlock) {
    return "the JPEG picture has more scans than a texture may have (at most " +
           std::to_string(maxScans) + ", passing at most " + std::to_string(maxPassesPerBlock) +
           " times over each block; a progressive picture has about ten)";
}

std::string dotExportNameText(const std::string& name) {
    if (name.empty()) {
        return "The export needs a file name; nothing was exported";
    }
    return "The file name \"" + name +
           "\" starts with a dot, which would leave the picture without a name; choose a "
           "name that does not start with a dot. Nothing was exported";
}

std::string unknownStateText(std::string_view name) {
    return "unknown state '" + std::string(name) +
           "': the states are normal, hover, pressed, disabled and focus";
}

std::string stateNamedTwiceText(std::string_view name) {
    return "the state '" + std::string(name) + "' is named twice";
}

std::string noNineSliceMiddleText(int32_t depth, uint32_t width, uint32_t height) {
    return "The bevel (depth " + std::to_string(depth) + ") of the " + std::to_string(width) +
           " x " + std::to_string(height) +
           " button leaves no middle to stretch, which a 9-slice style sheet needs";
}

std::string statesDoNotFitText(uint32_t width, uint32_t height, uint32_t extrude,
                               uint32_t sideLimit) {
    return "its states (" + std::to_string(width) + " x " + std::to_string(height) +
           " pixels, and " + std::to_string(extrude) +
           " extruded on each side) do not fit on a sheet of at most " + std::to_string(sideLimit) +
           " x " + std::to_string(sideLimit) + " pixels";
}

std::string blockDoesNotFitText(std::string_view name, uint32_t width, uint32_t height) {
    return std::string(name) + ": " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels do not fit on a sheet";
}

std::string textureFileTooLargeText(std::size_t maxBytes) {
    return "the file is larger than " + std::to_string(maxBytes >> 20) + " MiB";
}

std::string webpErrorText(WebpFailure failure, int code) {
    switch (failure) {
    case WebpFailure::BadDimension:
        return "WebP-Fehler: Bad dimension";
    case WebpFailure::FileTooBig:
        return "WebP-Fehler: File too big";
    case WebpFailure::Other:
        break;
    }
    return "WebP-Fehler: Encoder error " + std::to_string(code);
}

std::string cannotCreateText(const std::string& path) {
    return "Datei " + path + " kann nicht erstellt werden";
}

std::string jpegErrorText(int code) {
    return "JPEG-Fehler #" + std::to_string(code);
}

std::string pngErrorText(const std::string& message) {
    return "PNG-Fehler: " + message;
}

std::string messageBoxText(std::string text) {
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text.push_back('.');
    }
    return text;
}

std::string captionTableText(const std::string& where, TableProblem problem,
                             std::string_view detail, std::string_view detail2) {
    const std::string a(detail);
    const std::string b(detail2);
    std::string text;
    switch (problem) {
    case TableProblem::TooLarge:
        text = "the table is larger than 16 MiB; a caption table holds a few kilobytes";
        break;
    case TableProblem::Utf16:
        text = "the table is UTF-16 text; save it as UTF-8";
        break;
    case TableProblem::NotUtf8:
        text = "the bytes " + a + " are not UTF-8; save the table as UTF-8";
        break;
    case TableProblem::Nul:
        text = "a NUL character, which no caption or name can hold";
        break;
    case TableProblem::LoneCr:
        text = "a carriage return without a line feed; lines end in CR LF or in LF";
        break;
    case TableProblem::QuoteNotClosed:
        text = "the quoted text that starts here has no closing quote";
        break;
    case TableProblem::AfterQuote:
        text = "'" + a +
               "' after the closing quote of a field; a comma or the end of the line must "
               "follow it (a quote inside a quoted field is written twice)";
        break;
    case TableProblem::QuoteInField:
        text = "a quote inside a field that does not start with one; put the whole field "
               "in quotes and write each quote inside it twice";
        break;
    case TableProblem::NoNameColumn:
        text = "the header has no column 'name'; the first line names the columns, for "
               "example name,en,de,ja";
        break;
    case TableProblem::EmptyTitle:
        text = "a column of the header has no title";
        break;
    case TableProblem::TitleTwice:
        text = "the column '" + a + "' is named twice";
        break;
    case TableProblem::NoLanguage:
        text = "the header names no caption column beside 'name' (en, de, ja...)";
        break;
    case TableProblem::Ragged:
        text = "the row has " + a + " fields and the header " + b +
               "; every row has one field per column";
        break;
    case TableProblem::NoRows:
        text = "the table has no rows";
        break;
    case TableProblem::NotObject:
        text = "a JSON caption table is one object, {\"name\": \"caption\", ...}";
        break;
    case TableProblem::ExpectedName:
        text = "a name in double quotes must come here";
        break;
    case TableProblem::ExpectedColon:
        text = "a colon must follow the name";
        break;
    case TableProblem::NotString:
        text = "the caption of '" + a + "' is not a string";
        break;
    case TableProblem::ExpectedComma:
        text = "a comma or the closing brace must come here";
        break;
    case TableProblem::AfterEnd:
        text = "more text after the end of the table's object";
        break;
    case TableProblem::ControlInString:
        text = "a control character inside a string; write it as \\u" + a;
        break;
    case TableProblem::BadEscape:
        text = "'" + a + "' is not an escape of JSON";
        break;
    case TableProblem::LoneSurrogate:
        text = "'" + a + "' is half of a UTF-16 surrogate pair without its other half";
        break;
    case TableProblem::NoName:
        text = "the row has no name, which its files are called by";
        break;
    case TableProblem::NameSlash:
        text = "the name '" + a + "' holds a '/', which would put its files into a folder";
        break;
    case TableProblem::NameControl:
        text = "the name holds the control character " + a;
        break;
    case TableProblem::NameInvisible:
        text = "the name holds the invisible formatting character " + a +
               ", so it would not show the name its files get";
        break;
    case TableProblem::NameDot:
        text = "the name '" + a + "' starts with a dot, which would hide its files";
        break;
    case TableProblem::NameSpace:
        text = "the name '" + a + "' starts or ends with white space";
        break;
    case TableProblem::NameTwice:
        text = "the name '" + a + "' is given twice (first on line " + b + ")";
        break;
    }
    return where + ": " + text;
}

} // namespace tessaly
