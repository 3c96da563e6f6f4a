// --pack: every design rendered first, then placed on shared sheets and written (the
// sheets, CSS and atlases) as one entry of a batch.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/exportbatch.h"
#include "cli/exportrun.h"
#include "cli/exportrunparts.h"
#include "cli/writerpool.h"
#include "core/base/errortext.h"
#include "core/base/filenames.h"
#include "core/export/exporterror.h"
#include "core/sets/setpack.h"

namespace tessaly::cli {

using exportrunparts::kBatchSizedFonts;
using exportrunparts::PathIdentity;

namespace {

// The rendered pictures a pack keeps between placing its designs and drawing their sheet;
// past this the pictures are rendered again when their sheet is drawn.
constexpr std::size_t kPackKeptPictureBytes = std::size_t(128) << 20;

// Keeps the memory the threads free for their next design instead of giving it back to
// the system and asking for it again: each design's surfaces are allocated and freed on
// every thread, and glibc's heaps shrank after each (madvise or mmap) and grew again
// (mprotect, then a page fault per 4 KiB), all of which take the process's memory map lock
// and so held up every other thread's page faults. The heaps also grow by 16 MiB at a
// time instead of 128 KiB (address space only, until it is written). Blocks of 32 MiB
// and more (a sheet's pixels, the kept pictures) still have their own mapping. A pack
// holds a sheet at a time, so the memory kept is a few megabytes per thread beside it.
void keepFreedMemory() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

// Runs make(thread, i) for i from 0 to n - 1 on all of the pool's threads, each thread
// taking the next i as soon as it is free, and gives each result to take(i, result) on
// the calling thread in the order of i, as soon as it and those before it are there.
// Unlike WriterPool::inOrder nothing waits for the calling thread: the pack keeps its
// designs anyway, and on a busy machine a caller that is not scheduled for a few
// milliseconds left every thread idle once a short window of jobs was done. make must
// not throw.
template <class Make, class Take>
void everyInOrder(WriterPool& pool, std::size_t n, const Make& make, const Take& take) {
    using Result = decltype(make(std::size_t(0), std::size_t(0)));
    std::vector<std::optional<Result>> results(n);
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable ready;
    std::size_t running = 0; // jobs submitted and not ended; guarded by mutex
    // Also when take() throws, nothing may still refer to the results afterwards.
    struct Drain {
        std::atomic<std::size_t>& next;
        std::size_t n;
        std::mutex& mutex;
        std::condition_variable& ready;
        std::size_t& running;
        ~Drain() {
            next = n; // the threads take nothing more
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return running == 0; });
        }
    } drain{next, n, mutex, ready, running};
    const auto job = [&](std::size_t thread) {
        for (std::size_t i = next++; i < n; i = next++) {
            Result result = make(thread, i);
            std::lock_guard lock(mutex);
            results[i] = std::move(result);
            ready.notify_all();
        }
        // Notified with the lock held: once it is let go, the caller may return and end
        // mutex, ready and the results.
        std::lock_guard lock(mutex);
        --running;
        ready.notify_all();
    };
    for (std::size_t t = 0; t < pool.threads(); ++t) {
        {
            std::lock_guard lock(mutex);
            ++running;
        }
        try {
            pool.submit(std::function<void(std::size_t)>(job));
        } catch (...) {
            std::lock_guard lock(mutex);
            --running;
            throw;
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        Result result;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return results[i].has_value(); });
            result = std::move(*results[i]);
            results[i].reset();
        }
        take(i, std::move(result));
    }
}

} // namespace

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
    for (const std::string& design : rows_.empty() ? cl_.designs : NameList()) {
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
    keepFreedMemory();
    std::vector<PackWorker> workers(threads);
    std::vector<SetPack::Member> members;
    members.reserve(total);
    // The kept pictures are copied one after the other into one buffer (whose pages are
    // made as they are written): kept as an allocation each, they made the heap grow a
    // little at a time, and each growth (an mprotect, which takes the process's memory map
    // for writing) held up the page faults of every other thread; 1,000 designs rendered
    // at 1.6 times one thread's speed on 15 threads.
    std::unique_ptr<uint8_t[]> keptPictures(new (std::nothrow) uint8_t[kPackKeptPictureBytes]);
    std::atomic<std::size_t> keptBytes{0};
    // Design i's pictures, one per state, at views[i * states]; where kept[i] is 0 they
    // were dropped (or the design failed).
    const std::size_t states = request.states.size();
    std::vector<SetPack::PictureView> views(total * states);
    std::vector<uint8_t> kept(total, 0);
    std::size_t failed = 0;
    // The designs' threads, which draw the sheets later too.
    WriterPool renderers(threads);
    {
        everyInOrder(
            renderers, total,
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
                    if (std::size_t at = keptBytes.fetch_add(bytes);
                        keptPictures && at + bytes <= kPackKeptPictureBytes) {
                        // (Without the buffer none are kept: each picture is rendered
                        // again when its sheet is drawn.)
                        for (std::size_t k = 0; k < states; ++k) {
                            const Picture& p = r.member->pictures[k];
                            uint8_t* copy = keptPictures.get() + at;
                            std::copy(p.rgb.begin(), p.rgb.end(), copy);
                            views[i * states + k] = {p.width, p.height, copy};
                            at += p.rgb.size();
                        }
                        kept[i] = 1;
                    }
                    std::vector<Picture>().swap(r.member->pictures);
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
    // One buffer of the largest sheet's size for every sheet in turn: a sheet of 4096 x
    // 4096 is 64 MiB, and allocating, clearing and giving back each one on this thread
    // kept the other threads waiting for a tenth of a pack's time.
    std::size_t largest = 0;
    for (const SheetPacker::Size& size : layout.sheets) {
        largest = std::max(largest, std::size_t(size.width) * size.height * 4);
    }
    std::unique_ptr<uint8_t[]> pixels;
    const auto sheet = [&](std::size_t s) {
        return ExportError::guard(ExportError::Picture::Normal, [&] {
            const SheetPacker::Size size = layout.sheets[s];
            if (!pixels) {
                pixels.reset(new uint8_t[largest]); // not cleared: each sheet clears its part
            }
            uint8_t* rgba = pixels.get();
            // Transparent to begin with, cleared on all threads in bands of rows (which
            // also touch the buffer's pages for the first time there).
            const std::size_t rowBytes = std::size_t(size.width) * 4;
            const std::size_t bands = std::min<std::size_t>(size.height, threads * 4);
            everyInOrder(
                renderers, bands,
                [&](std::size_t, std::size_t b) {
                    const std::size_t first = size.height * b / bands;
                    const std::size_t last = size.height * (b + 1) / bands;
                    std::fill(rgba + first * rowBytes, rgba + last * rowBytes, uint8_t(0));
                    return true;
                },
                [](std::size_t, bool) {});
            std::string failure;
            everyInOrder(
                renderers, onSheet[s].size(),
                [&](std::size_t thread, std::size_t k) -> std::string {
                    const std::size_t i = onSheet[s][k];
                    try {
                        if (kept[i] != 0) {
                            SetPack::draw(rgba, layout, members[i], i, request,
                                          {views.data() + i * states, states});
                            return {};
                        }
                        SetPack::Member m =
                            workers[thread]
                                .get(cl_.faceColour)
                                .render(members[i].name, members[i].design, request);
                        SetPack::draw(rgba, layout, m, i, request);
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
            return SetPack::encodeSheet(size.width, size.height, rgba);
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
