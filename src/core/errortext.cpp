#include "core/errortext.h"

#include <cerrno>
#include <string_view>
#include <sys/stat.h>

#include "core/filenames.h"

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
    case kDiskFull:
        // A bare number would leave the user guessing why the save failed.
        return "Datenträger voll (I/O-Fehler 112)";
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

std::string unstorableText(const char* what) {
    return std::string("The ") + what +
           " contains a carriage return or Ctrl-Z character, which a button file cannot hold; "
           "the design was not saved";
}

std::string badValueText(int line, std::string_view key, std::string_view value,
                         std::string_view takes) {
    constexpr std::size_t kShown = 40;
    std::string shown(value.substr(0, kShown));
    if (value.size() > kShown) {
        shown += "...";
    }
    return "Line " + std::to_string(line) + ": " + std::string(key) + "=" + shown +
           " is not allowed; " + std::string(key) + " takes " + std::string(takes);
}

std::string unstorablePathText(std::string_view what, std::string_view path) {
    return "The " + std::string(what) + " path " + std::string(path) +
           " has a character that a button file cannot hold (it keeps Windows-1252); the "
           "design was not saved";
}

std::string textureErrorText(std::string_view path, std::string_view reason) {
    return "Texture " + std::string(path) + ": " + std::string(reason);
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

} // namespace tessaly
