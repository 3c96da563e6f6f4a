// The files an export run writes and reads, by name, and the refusal of a run whose
// pictures would go to one file or over a design, a texture or another input.

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "cli/exportrun.h"
#include "cli/exportrunparts.h"
#include "core/base/filenames.h"

namespace tessaly::cli {

using exportrunparts::PathIdentity;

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

} // namespace tessaly::cli
