/*
 * Turns the command line into one plan per design, compares the file names of all plans, then
 * renders and writes the sets. Rendering stays on the calling thread, and each prepared set goes
 * to a WriterPool job that hands its outcome back through a promise. The matching futures wait in
 * a queue in plan order, so messages and the exit status are handled on the calling thread alone.
 * A design that cannot be read or exported becomes an outcome like any other and the loop goes on.
 */
#include "cli/setrun.h"

#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <memory>

#include "cli/exportrun.h"
#include "cli/writerpool.h"
#include "core/errortext.h"
#include "core/exporterror.h"
#include "core/fonttextrenderer.h"

namespace tessaly::cli {
namespace {

// Sets written at the same time in a batch (each waits for its files' sync).
constexpr std::size_t kSetsInFlight = 16;

// Works on the text of the path, so it also serves outputs that do not exist yet: in /work,
// "x/../a.png" and "a.png" both become "/work/a.png". If the absolute form cannot be had, the path
// is normalised as given.
std::string comparable(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

std::string named(const std::string& design) {
    return design.empty() ? std::string("the start-up design") : "'" + design + "'";
}

} // namespace

SetRun::SetRun(const CommandLine& commandLine, std::FILE* err) : cl_(commandLine), err_(err) {}

SetExport::Request SetRun::request(const CommandLine& cl) {
    SetExport::Request r;
    r.kind =
        cl.set == CommandLine::Set::NineSlice ? SetExport::Kind::NineSlice : SetExport::Kind::Sheet;
    r.states = cl.states;
    r.css = cl.css;
    r.atlas = cl.atlas;
    r.hover = cl.hoverColour;
    r.scale = cl.scale;
    return r;
}

std::string SetRun::collision(const std::vector<Plan>& plans) {
    std::map<std::string, const Plan*> designs;
    // All designs are gathered before any output is checked, so a set is also refused for
    // overwriting a design that comes later in the list.
    for (const Plan& p : plans) {
        if (!p.design.empty()) {
            designs.emplace(comparable(p.design), &p);
        }
    }
    std::map<std::string, std::pair<const Plan*, std::string>> written;
    for (const Plan& p : plans) {
        for (const std::string& file : p.files) {
            const std::string key = comparable(file);
            if (const auto d = designs.find(key); d != designs.end()) {
                return "the set of " + named(p.design) + " would overwrite the design " +
                       named(d->second->design) + " with '" + file + "'";
            }
            // emplace leaves an existing entry alone, so on a clash the iterator leads to the plan
            // that claimed the file first.
            const auto [it, fresh] = written.emplace(key, std::make_pair(&p, file));
            if (!fresh) {
                const Plan* other = it->second.first;
                if (other == &p) {
                    return "the set of " + named(p.design) + " would write '" + file + "' twice";
                }
                return named(other->design) + " and " + named(p.design) + " would both write '" +
                       file + "'";
            }
        }
    }
    return {};
}

void SetRun::report(const std::string& subject, const std::string& text) {
    std::string line = "tessaly-export: ";
    // The subject is left out when the text already contains it, so a file is not named twice in
    // one line.
    if (!subject.empty() && text.find(subject) == std::string::npos) {
        line += subject + ": ";
    }
    line += messageBoxText(text);
    std::fprintf(err_, "%s\n", line.c_str());
}

int SetRun::run() {
    const bool batch = !cl_.outputDir.empty();
    if (batch && !std::filesystem::is_directory(cl_.outputDir)) {
        std::fprintf(err_,
                     "tessaly-export: the output folder '%s' does not exist\n"
                     "Try 'tessaly-export --help' for more information.\n",
                     cl_.outputDir.c_str());
        return ExportRun::kUsage;
    }
    const SetExport::Request req = request(cl_);

    std::vector<Plan> plans;
    if (batch) {
        for (const std::string& design : cl_.designs) {
            const std::string output =
                ExportRun::batchOutputName(cl_.outputDir, design, PictureFormat::Png);
            plans.push_back(Plan{design, output, SetExport::paths(req, output)});
        }
    } else {
        const std::string design = cl_.designs.empty() ? std::string() : cl_.designs.front();
        plans.push_back(Plan{design, cl_.output, SetExport::paths(req, cl_.output)});
    }
    // Must come before the first job is submitted, since the refusal promises that nothing was
    // written.
    if (const std::string clash = collision(plans); !clash.empty()) {
        std::fprintf(err_, "tessaly-export: %s; nothing was written\n", clash.c_str());
        return ExportRun::kUsage;
    }

    std::unique_ptr<FontTextRenderer> fonts;
    try {
        fonts = std::make_unique<FontTextRenderer>();
    } catch (const Error& e) {
        report({}, e.what());
        return ExportRun::kFailed;
    }
    SetExport exporter(*fonts, cl_.faceColour);

    // Rendering and encoding run here in order (the text renderer is single-threaded);
    // the writes, which wait for the disk, run on the pool. Messages keep the designs' order.
    struct Outcome {
        std::string subject;
        std::string text; // empty: written
        std::string status;
    };
    std::deque<std::future<Outcome>> inFlight;
    // Declared after the queue, the exporter and the fonts, so it is destroyed first and its
    // remaining jobs end while those still exist. Three plans get 3 threads, forty get 16.
    WriterPool pool(std::min(kSetsInFlight, plans.size()));
    int status = ExportRun::kOk;
    // Blocks until the oldest set is finished, even if later ones are done already. One failure
    // settles the exit status, as nothing sets it back to kOk.
    auto finishFront = [&] {
        const Outcome o = inFlight.front().get();
        inFlight.pop_front();
        if (!o.text.empty()) {
            report(o.subject, o.text);
            status = ExportRun::kFailed;
        } else if (!cl_.quiet && !batch) {
            std::fprintf(err_, "%s\n", o.status.c_str());
        }
    };
    for (const Plan& plan : plans) {
        // Limits how many prepared sets wait at once: the 17th design is not read before the first
        // outcome is in.
        while (inFlight.size() >= kSetsInFlight) {
            finishFront();
        }
        // Shared because std::function needs a copyable callable and a promise can only be moved.
        auto promise = std::make_shared<std::promise<Outcome>>();
        // Queued before the design is read, so a failure below is reported in its turn too.
        inFlight.push_back(promise->get_future());
        try {
            const ButtonDesign design = plan.design.empty() ? ExportRun::startupDesign()
                                                            : ExportRun::readDesign(plan.design);
            const ButtonDesign hiDpi =
                req.scale >= 2 ? ExportRun::scaled(design, req.scale) : design;
            // The capture calls prepare here, before the job is queued, so its exceptions reach
            // the handlers below and the promise is still unset there.
            pool.submit([promise, prepared = exporter.prepare(design, hiDpi, req, plan.output)] {
                Outcome o;
                try {
                    o.status = prepared.write().statusText;
                } catch (const ExportError& e) {
                    o.text = e.what();
                } catch (const std::exception& e) {
                    // Jobs must not throw, so the error travels as text in the outcome.
                    o = {{}, e.what(), {}};
                }
                promise->set_value(std::move(o));
            });
        } catch (const ExportError& e) {
            promise->set_value(Outcome{plan.output, e.what(), {}});
        } catch (const Error& e) {
            promise->set_value(Outcome{plan.design, e.what(), {}});
        }
    }
    while (!inFlight.empty()) {
        finishFront();
    }
    return status;
}

} // namespace tessaly::cli
