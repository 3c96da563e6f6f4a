// The plain batch (-o DIR, or --captions): designs read, rendered and encoded on renderer
// threads, handed on in order to the batch that writes them.

#include <algorithm>
#include <deque>
#include <malloc.h>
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

namespace {
/// glibc heaps (arenas) a batch's threads share, the main thread's included.
constexpr int kBatchHeaps = 4;
} // namespace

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
                                             const Options& options, PictureFormat format,
                                             ExportBatch* stageOn) const {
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
            // With stageOn, written to temporary files here, on this thread: what then
            // waits for its turn to be renamed is a few names, never a picture's bytes.
            const long number = long(index) + 1;
            if (worker.sets) {
                SetExport::Prepared set =
                    prepareSet(*worker.sets, itemDesign(worker, index, &result.warning), output);
                result.done = setDoneText(set);
                if (stageOn) { // one entry for the whole set, replaced as a unit
                    result.staged = stageOn->stageAhead(std::move(set), number, output);
                } else {
                    result.set = std::move(set);
                }
            } else {
                const ButtonDesign design =
                    SetExport::scaled(itemDesign(worker, index, &result.warning), cl_.scale);
                const std::string pressed = pressedFile(output, options.exportpressed);
                ButtonExporter::Prepared pictures =
                    worker.exporter->prepareFiles(design, options, format, output, pressed);
                result.done =
                    pictures.statusText + ": " + output + (pressed.empty() ? "" : ", ") + pressed;
                if (stageOn) {
                    result.staged = stageOn->stageAhead(std::move(pictures), number);
                } else {
                    result.pictures = std::move(pictures);
                }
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
        result.staged.reset();
        result.set.reset();
        result.pictures.reset();
    }
    return result;
}

int ExportRun::exportMany(const Options& options, PictureFormat format) {
    // Designs are read, rendered, encoded and written to their temporary files on the
    // renderer threads (each with its own text renderer, which is single-threaded),
    // several designs ahead of the one this thread hands on, in order, to the batch (with
    // one renderer thread, this thread writes them as it hands them on): the batch's
    // writer thread makes those written so far durable with one barrier and renames them
    // into place while the next ones render. Messages appear in the order of the designs,
    // printed by this thread. No queue of encoded pictures waits for a writer, so the
    // memory a batch takes does not grow with its length.
    // What parsing the command line and checking it for collisions left free in the heap
    // (for 10,000 designs, most of a megabyte in small pieces) goes back to the system
    // rather than stay resident through the batch.
    ::malloc_trim(0);
    // The renderer threads share a few heaps instead of one each (glibc gives each thread
    // an arena of its own, up to eight per processor): every arena keeps the high-water
    // mark of its thread's largest designs, fonts and fragments, and fifteen of them made
    // a 10,000-design batch hold 2 to 3 MB more than a 100-design one. Four measured as
    // fast as fifteen (1,000-design PNG and JPEG batches, a 500-design sheet batch); one
    // was 10 % slower for JPEG. Set before the threads start; it stays for the process,
    // whose batch is its last part.
    ::mallopt(M_ARENA_MAX, kBatchHeaps);
    // Before any thread starts: they inherit the blocked signals.
    InterruptGuard guard(
        temporaries_, [this](int signal) { return interruptedText(signal); },
        InterruptGuard::Watch::Thread);
    const std::size_t total = rows_.empty() ? cl_.designs.size() : rows_.size();
    const std::size_t threads = std::max<std::size_t>(1, std::min(jobs(), total));
    // One writer thread: it only makes files durable and renames them, one round at a time.
    ExportBatch files(temporaries_, 1, finished_);
    // Who writes the temporary files: with one renderer thread this thread, which would
    // otherwise wait for it, so that writing overlaps rendering; with more, each renderer
    // thread its own designs' (this thread alone could not keep up with them).
    const bool stageHere = threads == 1;
    // The --verbose line of each design handed on and not yet reported, in order (empty
    // without --verbose); the design's name comes from its index when it is reported.
    std::deque<std::string> doneLines;
    std::size_t reported = 0; // designs reported so far
    int status = kOk;
    const auto finished = [&](const ExportBatch::Outcome& outcome) {
        const std::string done = std::move(doneLines.front());
        doneLines.pop_front();
        const std::size_t i = reported++;
        if (!outcome.text.empty()) {
            report(itemLabel(i), outcome.subject, outcome.text, outcome.systemError);
            status = kFailed;
        } else if (cl_.verbose) {
            tell(done);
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
                return prepareDesign(workers[thread], i, options, format,
                                     stageHere ? nullptr : &files);
            },
            [&](std::size_t i, Prepared result) {
                progress(i + 1, total, rows_.empty() ? itemLabel(i) : rows_[i].name);
                if (!result.warning.empty()) {
                    tell(result.warning);
                }
                doneLines.push_back(cl_.verbose ? std::move(result.done) : std::string());
                if (result.failed) {
                    files.addOutcome(std::move(*result.failed));
                } else if (result.set) {
                    files.add(files.stageAhead(std::move(*result.set), long(i) + 1,
                                               itemOutput(i, format)));
                } else if (result.pictures) {
                    files.add(files.stageAhead(std::move(*result.pictures), long(i) + 1));
                } else {
                    files.add(std::move(*result.staged));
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
