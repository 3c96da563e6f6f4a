// The plain batch (-o DIR, or --captions): designs read, rendered and encoded on renderer
// threads, handed on in order to the batch that writes them.

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "cli/exportbatch.h"
#include "cli/exportrun.h"
#include "cli/exportrunparts.h"
#include "cli/interruptguard.h"
#include "cli/writerpool.h"
#include "core/base/errortext.h"
#include "core/export/exporterror.h"

namespace tessaly::cli {

using exportrunparts::kBatchSizedFonts;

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

} // namespace tessaly::cli
