#include "cli/exportrun.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/exportbatch.h"
#include "cli/interruptguard.h"
#include "cli/terminaltext.h"
#include "cli/writerpool.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/base/inputfile.h"
#include "core/export/exporterror.h"
#include "core/export/pngwriter.h"
#include "core/files/buttonfile.h"
#include "core/files/optionsfile.h"
#include "core/render/buttonrenderer.h"
#include "core/render/fonttextrenderer.h"
#include "core/sets/setpack.h"

namespace tessaly::cli {
namespace {

// Logical fonts a batch worker keeps set up: varied designs rarely share a size, so a few
// serve the designs that do (a caption table's rows, copies of one design) while each
// thread's fonts hold the same memory after a hundred designs as after ten thousand.
constexpr std::size_t kBatchSizedFonts = 4;

// More designs than this show a progress line (on a terminal only).
constexpr std::size_t kProgressAbove = 4;
// The rendered pictures a pack keeps between placing its designs and drawing their sheet;
// past this the pictures are rendered again when their sheet is drawn.
constexpr std::size_t kPackKeptPictureBytes = std::size_t(128) << 20;

// What a path stands for when two paths are compared: the file itself (device and inode)
// when it exists, so links and different spellings of one file compare equal; otherwise
// its folder resolved (absolute, "." and ".." and symbolic links resolved) and its name.
// Folders are resolved once each (a batch writes every picture into one).
class PathIdentity {
public:
    std::string operator()(const std::string& path) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
        }
        const std::string name = FileNames::name(path);
        if (name.empty() || name == "." || name == "..") {
            return "path " + resolved(path);
        }
        const std::string parent = FileNames::folder(path);
        auto [folder, added] = folders_.try_emplace(parent);
        if (added) {
            folder->second = resolved(parent);
        }
        return "path " + folder->second + "/" + name;
    }

private:
    /// folder made absolute, with the symbolic links of its longest existing leading part
    /// resolved (realpath), then "." and ".." taken out as written.
    static std::string resolved(const std::string& folder) {
        std::string absolute = folder.empty() ? "." : folder;
        if (absolute[0] != '/') {
            if (char* cwd = ::getcwd(nullptr, 0)) {
                absolute = std::string(cwd) + "/" + absolute;
                std::free(cwd);
            }
        }
        std::string head = absolute;
        std::string tail; // the part that does not exist (or cannot be resolved)
        for (;;) {
            if (char* real = ::realpath(head.c_str(), nullptr)) {
                std::string result(real);
                std::free(real);
                return normal(tail.empty() ? result : result + "/" + tail);
            }
            const std::string parent = FileNames::folder(head);
            if (parent.empty() || head == "/") {
                return normal(absolute);
            }
            const std::string last = FileNames::name(head);
            tail = tail.empty() ? last : last + "/" + tail;
            head = parent;
        }
    }

    /// path without empty and "." parts, each ".." taking away the part before it.
    static std::string normal(const std::string& path) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty() && parts.back() != "..") {
                    parts.pop_back();
                } else if (path[0] != '/') {
                    parts.push_back(part);
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
        std::string out = path[0] == '/' ? "/" : "";
        for (const std::string& part : parts) {
            out += (out.empty() || out.back() == '/' ? "" : "/") + part;
        }
        return out.empty() ? "." : out;
    }

    std::map<std::string, std::string> folders_;
};

} // namespace

ExportRun::ExportRun(const CommandLine& commandLine, std::FILE* err)
    : cl_(commandLine), err_(err) {}

ButtonDesign ExportRun::readDesign(const std::string& path, ButtonFile::ReadNotes* notes) {
    ButtonDesign d = ButtonDesign::startup();
    // What the caption box's handler does when the file switches it.
    const auto captionSwitch = [&d](bool on) { d.buttontext = on ? "text" : ""; };
    if (path == CommandLine::kStandardStream) {
        // Read no further than the design's lines, like a design file.
        InputFile in = InputFile::standardInput();
        ButtonFile::read(in, d, captionSwitch, notes);
    } else {
        ButtonFile::open(path, d, captionSwitch, notes);
    }
    return d;
}

ButtonDesign ExportRun::baseDesign(const std::string& path, std::string* warning) const {
    ButtonFile::ReadNotes notes;
    ButtonDesign design = path.empty() ? ButtonDesign::startup() : readDesign(path, &notes);
    cl_.edits.applyTo(design);
    // A design from a later version is exported with the fields this version knows, one
    // whose extended lines stop early with those before the line that stopped them; a
    // caption character no installed face has is drawn as a box. Each is said.
    std::vector<std::string> texts = notes.texts();
    // Printable ASCII is in every text face fallback can reach, so only other captions
    // are measured (which loads their faces before the export would).
    const bool plain = std::all_of(design.buttontext.begin(), design.buttontext.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F; });
    if (!plain) {
        // One measuring renderer per thread: its faces stay loaded for the next design.
        thread_local FontTextRenderer measuring;
        const std::vector<char32_t> missing = ButtonRenderer::missingCharacters(design, measuring);
        if (!missing.empty()) {
            texts.push_back(missingGlyphsText(missing));
        }
    }
    if (!texts.empty()) {
        // Without a design file the message is the text alone.
        std::string line = path == CommandLine::kStandardStream ? "standard input" : path;
        for (const std::string& text : texts) {
            line += (&text != &texts.front() ? "; " : line.empty() ? "" : ": ") + text;
        }
        if (warning != nullptr) {
            *warning = line;
        } else {
            std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(line).c_str());
        }
    }
    return design;
}

ButtonDesign ExportRun::designFor(const std::string& path, std::string* warning) const {
    return SetExport::scaled(baseDesign(path, warning), cl_.scale);
}

SetExport::Prepared ExportRun::prepareSet(SetExport& sets, const ButtonDesign& design,
                                          const std::string& output) const {
    const SetExport::Request request = setRequest(cl_);
    return sets.prepare(design, SetExport::scaled(design, request.scale), request, output);
}

std::string ExportRun::setDoneText(const SetExport::Prepared& prepared) {
    std::string done = prepared.statusText + ":";
    for (const SetExport::File& f : prepared.files) {
        done += (&f == &prepared.files.front() ? " " : ", ") + f.path;
    }
    return done;
}

SetExport::Request ExportRun::setRequest(const CommandLine& cl) {
    SetExport::Request r;
    r.kind = cl.set == CommandLine::Set::NineSlice  ? SetExport::Kind::NineSlice
             : cl.set == CommandLine::Set::CssBevel ? SetExport::Kind::CssBevel
                                                    : SetExport::Kind::Sheet;
    r.states = cl.states;
    r.css = cl.css;
    r.atlas = cl.atlas;
    r.texts = cl.texts;
    r.ninePatch = cl.ninePatch;
    r.hover = cl.hoverColour;
    r.scale = cl.scale;
    r.webp = cl.webp;
    return r;
}

std::vector<std::pair<std::string, bool>> ExportRun::filesFor(const std::string& output,
                                                              bool withPressed) const {
    std::vector<std::pair<std::string, bool>> files;
    if (cl_.set != CommandLine::Set::None) {
        for (std::string& file : SetExport::paths(setRequest(cl_), output)) {
            files.emplace_back(std::move(file), false);
        }
        return files;
    }
    files.emplace_back(output, false);
    if (withPressed) {
        files.emplace_back(FileNames::pressedOutputName(output), true);
    }
    return files;
}

std::string ExportRun::pressedFile(const std::string& output, bool withPressed) const {
    for (const auto& [file, pressed] : filesFor(output, withPressed)) {
        if (pressed) {
            return file;
        }
    }
    return {};
}

std::string ExportRun::outputFor(const std::string& design, PictureFormat format) const {
    return FileNames::batchOutputName(cl_.outputDir, design, ButtonExporter::extension(format));
}

std::string ExportRun::textureOf(const std::string& design) const {
    ButtonDesign d;
    if (!design.empty() && design != CommandLine::kStandardStream) {
        d.texture = ButtonFile::texturePath(design);
    }
    cl_.edits.applyTo(d);
    return d.texture;
}

void ExportRun::refuseCollisions(PictureFormat format, bool withPressed) const {
    // Every file this run reads and every file it writes, by identity(): a written one
    // must be none of the others. A batch of 10,000 designs has 20,000 of them, so the
    // first pass keeps only a hash of each identity and its place; only the uses whose
    // hash comes more than once are looked at again, in their order, as the whole list
    // would be (a use with an identity of its own never collides).
    struct Use {
        std::string design; // the design it belongs to
        std::string file;   // as the user will see it named
        bool written;
        bool pressed;
        std::string what = {}; // a file read: what it is, when not the design itself
    };
    PathIdentity identity;
    struct Seen {
        std::size_t hash;
        std::size_t place;
        bool operator<(const Seen& other) const {
            return hash != other.hash ? hash < other.hash : place < other.place;
        }
    };
    std::vector<Seen> seen;
    std::size_t place = 0;
    forEachUse(format, withPressed, [&](const std::string& file, auto&&...) {
        seen.push_back({std::hash<std::string>()(identity(file)), place++});
    });
    std::sort(seen.begin(), seen.end());
    std::vector<bool> shared(place, false);
    bool any = false;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        if (seen[i].hash == seen[i - 1].hash) {
            shared[seen[i].place] = shared[seen[i - 1].place] = any = true;
        }
    }
    std::vector<Seen>().swap(seen);
    if (!any) {
        return;
    }

    std::map<std::string, Use> uses;
    auto picture = [](const Use& u) {
        return (u.pressed ? "the pressed picture of " : "the picture of ") + u.design;
    };
    auto add = [&](const Use& use) {
        const auto [it, added] = uses.emplace(identity(use.file), use);
        const Use& other = it->second;
        if (added || (!other.written && !use.written)) {
            return; // a file read twice is no harm; its pictures will collide below
        }
        if (!other.written || !use.written) {
            const Use& input = other.written ? use : other;
            const Use& output = other.written ? other : use;
            const std::string by = output.design != input.design ? picture(output) + ", "
                                   : output.pressed              ? "its own pressed picture "
                                                                 : "its own picture ";
            throw UsageError{(input.what.empty() ? input.design : input.what) +
                             " would be overwritten by " + by + output.file};
        }
        throw UsageError{
            (other.design == use.design && other.pressed == use.pressed
                 ? use.design + " is given twice, its pictures"
                 : (other.pressed || use.pressed ? picture(other) + " and " + picture(use)
                                                 : other.design + " and " + use.design)) +
            " would both be written to " + use.file};
    };
    place = 0;
    forEachUse(format, withPressed,
               [&](const std::string& file, const std::string& design, bool written, bool pressed,
                   const std::string& what) {
                   if (shared[place++]) {
                       add({design, file, written, pressed, what});
                   }
               });
}

void ExportRun::forEachUse(
    PictureFormat format, bool withPressed,
    const std::function<void(const std::string& file, const std::string& design, bool written,
                             bool pressed, const std::string& what)>& use) const {
    struct Use {
        std::string design;
        std::string file;
        bool written;
        bool pressed;
        std::string what = {};
    };
    const auto add = [&](const Use& u) { use(u.file, u.design, u.written, u.pressed, u.what); };
    const std::string startup = "the start-up design";
    for (const std::string& design : cl_.designs) {
        if (design != CommandLine::kStandardStream) {
            add({design, design, false, false});
        }
    }
    // The textures the designs draw with (a texture flag's over the file's): a picture
    // written over one would replace what it draws with, and the next run would draw
    // with the export. A design read from standard input is checked once it is read.
    const auto addTexture = [&](const std::string& design) {
        const std::string texture = textureOf(design);
        if (!texture.empty()) {
            add({design.empty() ? startup : design, texture, false, false,
                 "the texture " + texture + " of " + (design.empty() ? startup : design)});
        }
    };
    if (cl_.designs.empty()) {
        addTexture({});
    }
    for (const std::string& design : cl_.designs) {
        if (design != CommandLine::kStandardStream) {
            addTexture(design);
        }
    }
    if (!cl_.optionsFile.empty()) {
        add({"the options file " + cl_.optionsFile, cl_.optionsFile, false, false});
    }
    if (!rows_.empty()) {
        add({"the caption table " + cl_.captionsFile, cl_.captionsFile, false, false});
        for (const CaptionRow& row : rows_) {
            for (const auto& [file, pressed] : filesFor(rowOutput(row, format), withPressed)) {
                add({row.label, file, true, pressed});
            }
        }
        return;
    }
    if (cl_.outputDir.empty()) {
        if (cl_.output != CommandLine::kStandardStream) {
            const std::string design = cl_.designs.empty() ? startup : cl_.designs.front();
            for (const auto& [file, pressed] : filesFor(cl_.output, withPressed)) {
                add({design, file, true, pressed});
            }
        }
        return;
    }
    for (const std::string& design : cl_.designs) {
        const std::string output = outputFor(design, format);
        for (const auto& [file, pressed] : filesFor(output, withPressed)) {
            add({design, file, true, pressed});
        }
    }
}

void ExportRun::report(const std::string& design, const std::string& file, const Error& error) {
    report(design, file, error.what(), error.systemError());
}

void ExportRun::report(const std::string& design, const std::string& file, const std::string& text,
                       int systemError) {
    clearProgress();
    std::string line;
    // Always, even when the text names it too: a design named like a word of the text
    // ("Line") would otherwise lose its name.
    if (!design.empty()) {
        line += design + ": ";
    }
    // A text that names its file ("Datei FILE kann nicht ...") needs no file in front.
    if (!file.empty() && file != design && text.find(cannotCreateText(file)) == std::string::npos) {
        line += file + ": ";
    }
    line += systemError != 0 ? text + ": " + TerminalText::systemReason(systemError)
                             : messageBoxText(text);
    std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(line).c_str());
}

void ExportRun::tell(const std::string& text) {
    clearProgress();
    std::fprintf(err_, "tessaly-export: %s\n", TerminalText::escaped(text).c_str());
}

void ExportRun::progress(std::size_t done, std::size_t total, const std::string& name) {
    if (!showProgress_) {
        return;
    }
    std::fprintf(err_, "\r\x1b[Ktessaly-export: %zu/%zu %s", done, total,
                 TerminalText::escaped(name).c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void ExportRun::clearProgress() {
    if (progressShown_) {
        std::fputs("\r\x1b[K", err_);
        progressShown_ = false;
    }
}

std::string ExportRun::interruptedText(int signal) const {
    // Runs where the signal is taken: it reads only atomics and the command line.
    std::string line = ::isatty(::fileno(err_)) == 1 ? "\r\x1b[K" : "";
    line += "tessaly-export: interrupted by ";
    line += signal == SIGINT    ? "SIGINT"
            : signal == SIGTERM ? "SIGTERM"
            : signal == SIGHUP  ? "SIGHUP"
                                : std::to_string(signal);
    line += " after " + std::to_string(finished_.load()) + " of " +
            std::to_string(std::max<std::size_t>({cl_.designs.size(), rows_.size(), 1})) +
            " designs; the files in progress were removed\n";
    return line;
}

int ExportRun::run() {
    Options options;
    if (!cl_.optionsFile.empty()) {
        try {
            OptionsFile::apply(OptionsFile::read(cl_.optionsFile), options);
        } catch (const Error& e) {
            report({}, cl_.optionsFile, e);
            return kFailed;
        }
    }
    options.exportpressed = options.exportpressed || cl_.pressed;
    options.progressive = options.progressive || cl_.progressive;
    if (cl_.compression) {
        options.compression = *cl_.compression;
    }

    const bool batch = !cl_.outputDir.empty();
    auto usage = [this](const std::string& message) {
        std::fprintf(err_,
                     "tessaly-export: %s\n"
                     "Try 'tessaly-export --help' for more information.\n",
                     TerminalText::escaped(message).c_str());
        return kUsage;
    };
    if (batch) {
        struct stat info {};
        const std::string folder = "the output folder '" + cl_.outputDir + "'";
        if (::stat(cl_.outputDir.c_str(), &info) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ENOTDIR) {
                return usage(folder + " does not exist");
            }
            return usage(folder + " cannot be used: " + TerminalText::systemReason(error));
        }
        if (!S_ISDIR(info.st_mode)) {
            return usage(folder + " is not a folder");
        }
    }
    const PictureFormat format = cl_.format ? *cl_.format
                                 : batch || cl_.output == CommandLine::kStandardStream
                                     ? PictureFormat::Jpeg
                                     : *CommandLine::formatOfName(cl_.output);
    if (!cl_.captionsFile.empty()) {
        if (const int status = readCaptions(usage); status != kOk) {
            return status;
        }
    }
    try {
        // A pack's file names are known once its designs are placed: checked there.
        if (!cl_.pack) {
            refuseCollisions(format, options.exportpressed);
        }
    } catch (const UsageError& e) {
        return usage(e.message);
    }

    // A large picture's compression (a pack's sheet above all) runs on every thread too.
    PngWriter::setThreads(unsigned(std::min<std::size_t>(jobs(), 1024)));
    PngWriter::setMaximumEffort(cl_.pngMaximum);
    std::unique_ptr<FontTextRenderer> fonts;
    try {
        fonts = std::make_unique<FontTextRenderer>();
    } catch (const Error& e) {
        report({}, {}, e);
        return kFailed;
    }
    if (cl_.pack) {
        return exportPack(usage);
    }
    ButtonExporter exporter(*fonts, cl_.faceColour);
    if (cl_.set != CommandLine::Set::None) {
        sets_ = std::make_unique<SetExport>(*fonts, cl_.faceColour);
    }

    showProgress_ = !cl_.quiet && (batch || !rows_.empty()) &&
                    std::max(cl_.designs.size(), rows_.size()) > kProgressAbove &&
                    ::isatty(::fileno(err_)) == 1;

    if (!batch && rows_.empty()) {
        return exportOne(exporter, options, format);
    }
    return exportMany(options, format);
}

int ExportRun::exportOne(ButtonExporter& exporter, const Options& options, PictureFormat format) {
    const std::string designPath = cl_.designs.empty() ? std::string() : cl_.designs.front();
    ButtonDesign design;
    try {
        design = sets_ ? baseDesign(designPath) : designFor(designPath);
    } catch (const Error& e) {
        report(designPath == CommandLine::kStandardStream ? "standard input" : designPath, {}, e);
        return kFailed;
    }
    if (designPath == CommandLine::kStandardStream && cl_.output != CommandLine::kStandardStream) {
        // Its texture is known only now (the others' were checked before the run).
        for (const auto& [file, pressed] : filesFor(cl_.output, options.exportpressed)) {
            if (FileNames::sameExistingFile(design.texture, file)) {
                std::fprintf(err_,
                             "tessaly-export: %s\n"
                             "Try 'tessaly-export --help' for more information.\n",
                             TerminalText::escaped(
                                 "the texture " + design.texture +
                                 " of standard input would be overwritten by " +
                                 (pressed ? "its own pressed picture " : "its own picture ") + file)
                                 .c_str());
                return kUsage;
            }
        }
    }
    if (!sets_ && cl_.output == CommandLine::kStandardStream) {
        const std::string where = "standard output";
        std::string bytes;
        try {
            bytes = exporter.prepareFiles(design, options, format, where, {}).normalBytes;
        } catch (const ExportError& e) {
            report({}, where, e);
            return kFailed;
        }
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
            std::fflush(stdout) != 0) {
            const int reason = errno;
            report({}, where, kStreamWriteError, reason);
            return kFailed;
        }
        if (cl_.verbose) {
            tell(ButtonExporter::statusText(format, false) + ": " + where);
        }
        return kOk;
    }
    // Rendered as the window's Export renders, before the signals are taken: until a
    // temporary file exists they end the run as usual, and whatever rendering waits for
    // (a font file, the font configuration) cannot hold them back.
    std::string done;
    std::optional<SetExport::Prepared> set;
    std::optional<ButtonExporter::Prepared> pictures;
    try {
        if (sets_) {
            set = prepareSet(*sets_, design, cl_.output);
            done = setDoneText(*set);
        } else {
            const std::string pressed = pressedFile(cl_.output, options.exportpressed);
            pictures = exporter.prepareFiles(design, options, format, cl_.output, pressed);
            done =
                pictures->statusText + ": " + cl_.output + (pressed.empty() ? "" : ", ") + pressed;
        }
    } catch (const ExportError& e) {
        report({}, cl_.output, e);
        return kFailed;
    }
    return writeAlone(
        [&](ExportBatch& files) {
            if (set) {
                files.add(std::move(*set));
            } else {
                files.add(std::move(*pictures));
            }
        },
        done);
}

int ExportRun::writeAlone(const std::function<void(ExportBatch&)>& add, const std::string& done,
                          bool watch) {
    // The files are written as a batch of one, flushed once (fdatasync) before the rename.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        watch ? InterruptGuard::Watch::Thread : InterruptGuard::Watch::Checkpoints);
    ExportBatch files(temporaries_, 0, finished_);
    add(files);
    if (files.hasStreams()) {
        // A FIFO or a device waits as long as its reader wants: signals act at once there.
        guard.watchFromNowOn();
    }
    guard.checkpoint(); // the temporary files are written; nothing is replaced yet
    int status = kOk;
    files.finish([&](const ExportBatch::Outcome& outcome) {
        if (!outcome.text.empty()) {
            report({}, outcome.subject, outcome.text, outcome.systemError);
            status = kFailed;
        } else if (cl_.verbose) {
            tell(done);
        }
    });
    // Every file is in place (or reported): a signal from here on changes nothing.
    guard.completed();
    return status;
}

std::size_t ExportRun::jobs() const {
    return cl_.jobs != 0 ? cl_.jobs : WriterPool::availableProcessors();
}

ButtonDesign ExportRun::itemDesign(Worker& worker, std::size_t index, std::string* warning) const {
    return rows_.empty() ? baseDesign(cl_.designs[index], warning)
                         : rowDesign(rows_[index], *worker.fonts);
}

std::string ExportRun::itemOutput(std::size_t index, PictureFormat format) const {
    return rows_.empty() ? outputFor(cl_.designs[index], format) : rowOutput(rows_[index], format);
}

std::string ExportRun::itemLabel(std::size_t index) const {
    return rows_.empty() ? cl_.designs[index] : rows_[index].label;
}

ExportRun::Prepared ExportRun::prepareDesign(Worker& worker, std::size_t index,
                                             const Options& options, PictureFormat format) const {
    Prepared result;
    try {
        if (!worker.fonts) {
            worker.fonts = std::make_unique<FontTextRenderer>();
            worker.fonts->keepSizedFonts(kBatchSizedFonts);
            worker.exporter = std::make_unique<ButtonExporter>(*worker.fonts, cl_.faceColour);
            if (cl_.set != CommandLine::Set::None) {
                worker.sets = std::make_unique<SetExport>(*worker.fonts, cl_.faceColour);
            }
        }
        const std::string output = itemOutput(index, format);
        try {
            if (worker.sets) {
                result.set =
                    prepareSet(*worker.sets, itemDesign(worker, index, &result.warning), output);
                result.done = setDoneText(*result.set);
            } else {
                const ButtonDesign design =
                    SetExport::scaled(itemDesign(worker, index, &result.warning), cl_.scale);
                const std::string pressed = pressedFile(output, options.exportpressed);
                result.pictures =
                    worker.exporter->prepareFiles(design, options, format, output, pressed);
                result.done = result.pictures->statusText + ": " + output +
                              (pressed.empty() ? "" : ", ") + pressed;
            }
        } catch (const ExportError& e) {
            result.failed = ExportBatch::Outcome{output, e.what(), e.systemError()};
        }
    } catch (const Error& e) {
        result.failed = ExportBatch::Outcome{{}, e.what(), e.systemError()};
    } catch (const std::bad_alloc&) {
        result.failed = ExportBatch::Outcome{{}, kOutOfMemory};
    } catch (const std::exception& e) {
        result.failed = ExportBatch::Outcome{{}, e.what()};
    }
    if (result.failed) {
        result.set.reset();
        result.pictures.reset();
    }
    return result;
}

int ExportRun::exportMany(const Options& options, PictureFormat format) {
    // Designs are read, rendered and encoded on the renderer threads (each with its own
    // text renderer, which is single-threaded), several designs ahead of the one this
    // thread hands on, in order, to the batch: writer threads write the temporary files,
    // and one of them at a time makes those written so far durable with one barrier and
    // renames them into place while the next ones render. Messages appear in the order
    // of the designs, printed by this thread.
    // Before any thread starts: they inherit the blocked signals.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        InterruptGuard::Watch::Thread);
    const std::size_t total = rows_.empty() ? cl_.designs.size() : rows_.size();
    const std::size_t threads = std::max<std::size_t>(1, std::min(jobs(), total));
    ExportBatch files(temporaries_, threads, finished_);
    struct Label {
        std::string design; // named in every line about it
        std::string done;   // the --verbose line
    };
    std::deque<Label> labels; // one per design in the batch, in its order
    int status = kOk;
    const auto finished = [&](const ExportBatch::Outcome& outcome) {
        const Label label = std::move(labels.front());
        labels.pop_front();
        if (!outcome.text.empty()) {
            report(label.design, outcome.subject, outcome.text, outcome.systemError);
            status = kFailed;
        } else if (cl_.verbose) {
            tell(label.done);
        }
    };

    // Designs prepared ahead of the one handed on: enough to keep every thread busy when
    // one design takes longer than its neighbours, few enough that their encoded bytes
    // stay small.
    std::vector<Worker> workers(threads);
    {
        WriterPool renderers(threads);
        renderers.inOrder(
            total, std::max<std::size_t>(16, threads * 4),
            [&](std::size_t thread, std::size_t i) {
                return prepareDesign(workers[thread], i, options, format);
            },
            [&](std::size_t i, Prepared result) {
                const std::string label = itemLabel(i);
                progress(i + 1, total, rows_.empty() ? label : rows_[i].name);
                if (!result.warning.empty()) {
                    tell(result.warning);
                }
                labels.push_back({label, std::move(result.done)});
                if (result.failed) {
                    files.addOutcome(std::move(*result.failed));
                } else if (result.set) {
                    // One entry for the whole set, replaced as a unit.
                    files.add(std::move(*result.set), itemOutput(i, format));
                } else {
                    files.add(std::move(*result.pictures));
                }
                files.deliver(finished);
            });
    }
    files.finish(finished);
    // Every file is in place (or reported): a signal from here on changes nothing.
    guard.completed();
    clearProgress();
    return status;
}

int ExportRun::exportPack(const std::function<int(const std::string&)>& usage) {
    SetPack::Request request;
    request.states = cl_.states;
    request.css = cl_.css;
    request.atlas = cl_.atlas;
    request.texts = cl_.texts;
    request.hover = cl_.hoverColour;
    request.layout = {cl_.padding, cl_.extrude, cl_.maxSize.value_or(0), cl_.powerOfTwo};

    // A design is called by its file's stem: two of one name would share frames and class.
    // (A caption table's rows have names of their own, each once.)
    std::map<std::string, std::string> named;
    for (const std::string& design : rows_.empty() ? cl_.designs : std::vector<std::string>()) {
        const auto [it, added] = named.emplace(FileNames::stem(design), design);
        if (!added) {
            return usage(it->second + " and " + design + " would both be called '" + it->first +
                         "' in the pack");
        }
    }

    // Every design is read and rendered first (on all threads), so that a design that
    // fails is named before anything is written. The pictures are kept while they take
    // little memory; past that they are dropped and rendered again when their sheet is
    // drawn, so memory stays about one sheet whatever the number of designs.
    const std::size_t total = rows_.empty() ? cl_.designs.size() : rows_.size();
    const std::size_t threads = std::max<std::size_t>(1, std::min(jobs(), total));
    struct PackWorker {
        std::unique_ptr<FontTextRenderer> fonts;
        std::unique_ptr<SetPack> pack;
        SetPack& get(Rgb face) {
            if (!pack) {
                fonts = std::make_unique<FontTextRenderer>();
                fonts->keepSizedFonts(kBatchSizedFonts);
                pack = std::make_unique<SetPack>(*fonts, face);
            }
            return *pack;
        }
    };
    struct Rendered {
        std::optional<SetPack::Member> member;
        std::string error;
        int systemError = 0;
        std::string warning;
    };
    std::vector<PackWorker> workers(threads);
    std::vector<SetPack::Member> members;
    members.reserve(total);
    std::atomic<std::size_t> keptBytes{0};
    std::size_t failed = 0;
    {
        WriterPool renderers(threads);
        renderers.inOrder(
            total, std::max<std::size_t>(16, threads * 4),
            [&](std::size_t thread, std::size_t i) {
                Rendered r;
                try {
                    PackWorker& worker = workers[thread];
                    SetPack& pack = worker.get(cl_.faceColour);
                    r.member = rows_.empty()
                                   ? pack.render(FileNames::stem(cl_.designs[i]),
                                                 baseDesign(cl_.designs[i], &r.warning), request)
                                   : pack.render(rows_[i].name, rowDesign(rows_[i], *worker.fonts),
                                                 request);
                    std::size_t bytes = 0;
                    for (const Picture& p : r.member->pictures) {
                        bytes += p.rgb.size();
                    }
                    if (keptBytes.fetch_add(bytes) + bytes > kPackKeptPictureBytes) {
                        keptBytes -= bytes;
                        std::vector<Picture>().swap(r.member->pictures);
                    }
                } catch (const Error& e) {
                    r.error = e.what();
                    r.systemError = e.systemError();
                } catch (const std::bad_alloc&) {
                    r.error = kOutOfMemory;
                } catch (const std::exception& e) {
                    r.error = e.what();
                }
                return r;
            },
            [&](std::size_t i, Rendered r) {
                progress(i + 1, total, rows_.empty() ? cl_.designs[i] : rows_[i].name);
                if (!r.warning.empty()) {
                    tell(r.warning);
                }
                if (!r.error.empty()) {
                    report(itemLabel(i), {}, r.error, r.systemError);
                    ++failed;
                } else if (failed == 0) {
                    members.push_back(std::move(*r.member));
                }
            });
    }
    clearProgress();
    if (failed != 0) {
        // The pack is one whole: without every design it is not written at all.
        report({}, cl_.output,
               "not written: " + std::to_string(failed) + " of " + std::to_string(total) +
                   (rows_.empty() ? " designs failed" : " rows failed"));
        return kFailed;
    }

    SheetPacker::Layout layout;
    std::vector<SetExport::File> texts;
    try {
        layout = SetPack::place(members, request);
        if (!cl_.maxSize) {
            // Without --max-size, a pack that would need a larger sheet than engines load
            // goes on several sheets of at most kDefaultMaxSize instead (unless a design
            // alone is larger); smaller packs stay on their one sheet.
            bool large = false;
            for (const SheetPacker::Size& size : layout.sheets) {
                large = large || std::max(size.width, size.height) > CommandLine::kDefaultMaxSize;
            }
            SetPack::Request limited = request;
            limited.layout.maxSize = CommandLine::kDefaultMaxSize;
            bool fits = true;
            for (const SetPack::Member& m : members) {
                fits = fits && SheetPacker::fits(m.design.buttonwidth,
                                                 SetPack::blockHeight(m, limited), limited.layout);
            }
            if (large && fits) {
                request = limited;
                layout = SetPack::place(members, request);
            }
        }
        texts = SetPack::textFiles(members, layout, request, cl_.output);
    } catch (const Error& e) {
        report({}, cl_.output, e);
        return kFailed;
    } catch (const std::bad_alloc&) {
        report({}, cl_.output, kOutOfMemory);
        return kFailed;
    }
    const std::size_t count = layout.sheets.size();
    std::vector<std::string> paths;
    for (std::size_t s = 0; s < count; ++s) {
        paths.push_back(SetPack::sheetPath(cl_.output, s, count));
    }
    for (const SetExport::File& f : texts) {
        paths.push_back(f.path);
    }

    // Nothing the run reads may be overwritten.
    PathIdentity identity;
    std::map<std::string, std::string> inputs;
    for (const std::string& design : cl_.designs) {
        inputs.emplace(identity(design), design);
    }
    if (!cl_.optionsFile.empty()) {
        inputs.emplace(identity(cl_.optionsFile), "the options file " + cl_.optionsFile);
    }
    // Every design was read (the pack is not written otherwise): members[i] is designs[i].
    for (std::size_t i = 0; i < members.size(); ++i) {
        const std::string& texture = members[i].design.texture;
        if (!texture.empty()) {
            inputs.emplace(identity(texture), "the texture " + texture + " of " + itemLabel(i));
        }
    }
    if (!cl_.captionsFile.empty()) {
        inputs.emplace(identity(cl_.captionsFile), "the caption table " + cl_.captionsFile);
    }
    for (const std::string& path : paths) {
        const auto it = inputs.find(identity(path));
        if (it != inputs.end()) {
            return usage(it->second + " would be overwritten by the pack's " + path);
        }
    }

    std::string done = SetPack::statusText() + ":";
    for (const std::string& path : paths) {
        done += (&path == &paths.front() ? " " : ", ") + path;
    }
    // Each sheet's pixels exist only while it is drawn, encoded and written to its
    // temporary file; the files are replaced as a unit. The members of a sheet are drawn
    // on all threads (rendered again where their pictures were dropped), and the sheet's
    // compression runs on all threads too.
    std::vector<std::vector<std::size_t>> onSheet(count);
    for (std::size_t i = 0; i < members.size(); ++i) {
        onSheet[layout.places[i].sheet].push_back(i);
    }
    std::unique_ptr<WriterPool> renderers;
    const auto sheet = [&](std::size_t s) {
        return ExportError::guard(ExportError::Picture::Normal, [&] {
            const SheetPacker::Size size = layout.sheets[s];
            std::vector<uint8_t> rgba(std::size_t(size.width) * size.height * 4);
            if (!renderers) {
                renderers = std::make_unique<WriterPool>(threads);
            }
            std::string failure;
            renderers->inOrder(
                onSheet[s].size(), threads * 4,
                [&](std::size_t thread, std::size_t k) -> std::string {
                    const std::size_t i = onSheet[s][k];
                    try {
                        if (!members[i].pictures.empty()) {
                            SetPack::draw(rgba.data(), layout, members[i], i, request);
                            return {};
                        }
                        SetPack::Member m =
                            workers[thread]
                                .get(cl_.faceColour)
                                .render(members[i].name, members[i].design, request);
                        SetPack::draw(rgba.data(), layout, m, i, request);
                        return {};
                    } catch (const Error& e) {
                        return e.what();
                    } catch (const std::bad_alloc&) {
                        return kOutOfMemory;
                    }
                },
                [&](std::size_t, std::string error) {
                    if (failure.empty()) {
                        failure = std::move(error);
                    }
                });
            if (!failure.empty()) {
                throw ExportError(failure, ExportError::Picture::Normal);
            }
            return SetPack::encodeSheet(size.width, size.height, rgba.data());
        });
    };
    return writeAlone(
        [&](ExportBatch& files) {
            std::vector<ExportBatch::Item> items;
            for (std::size_t s = 0; s < count; ++s) {
                ExportBatch::Item item;
                item.path = paths[s];
                item.make = [&sheet, s] { return sheet(s); };
                items.push_back(std::move(item));
            }
            for (SetExport::File& f : texts) {
                ExportBatch::Item item;
                item.path = f.path;
                item.bytes = std::move(f.bytes);
                items.push_back(std::move(item));
            }
            files.add(std::move(items), true, cl_.output);
        },
        done, true);
}

} // namespace tessaly::cli
