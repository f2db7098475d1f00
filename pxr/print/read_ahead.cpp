// The plan of a read-ahead: its files, its workers and its memory budget.
#include "pxr/print/read_ahead.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "module_api/module_binding.h"
#include "pxr/print/acquire.h"
#include "pxr/print/print_run.h"
#include "pxr/print/read_ahead_plan.h"
#include "pxr/selector/file_entry.h"
#include "pxr/services/resources.h"

namespace pxr {

namespace read_ahead {

namespace {

constexpr uint32_t MOST_THREADS = 64;
constexpr uint64_t MIB = 1ull << 20;
constexpr uint64_t DEFAULT_BOUND = 512 * MIB;
constexpr uint64_t MOST_BOUND_MB = 1ull << 20;  // a tebibyte

// A setting of digits alone, 1 to `most`; 0 otherwise (unset, empty, 0, anything else).
uint64_t number_setting(const char* name, uint64_t most) {
    std::string value;
    // More than nine digits counts as unset, so std::stoull can't run out of range. A shorter
    // number above `most` is cut to it: 5000 with a limit of 64 gives 64.
    if (!platform().system->get_env(name, &value) || value.empty() || value.size() > 9 ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    uint64_t asked = std::stoull(value);
    return asked > most ? most : asked;
}

Settings settings_for(const PrintRun& run) {
    Settings s;
    s.frame_width = run.page.frame_width;
    s.frame_height = run.page.frame_height;
    s.scaled = run.settings.fit_to_frame == 1 &&
               static_cast<uint32_t>(s.frame_width) + s.frame_height <= 2 * MAX_FRAME_SIDE;
    s.halftone = run.settings.dither_method == DITHER_HALFTONE;
    s.rule = shape_rule(run);
    s.bound = read_ahead_memory_bound();
    uint64_t resident = platform().system->resident_memory();
    // Unsigned, so a process already above the bound must get 0 here and not a wrapped, huge
    // budget. A bound of 512 MiB with 100 MiB resident leaves 412 MiB.
    s.budget = s.bound > resident ? s.bound - resident : 0;
    // The largest frame picture: RGB lines when the run keeps colour, grey ones otherwise.
    uint64_t line_bytes = static_cast<uint64_t>(s.frame_width) * (s.rule.colour ? 3 : 1);
    // One byte more than the samples is counted for each line: a 640 x 480 colour frame takes
    // (1920 + 1) * 480 = 922080 bytes.
    s.frame_bytes = (line_bytes + 1) * s.frame_height;
    return s;
}

// The module that the file's turn will load, copied once per format for the plan; null when
// the format's module could not be copied or names no built-in code.
std::shared_ptr<const ModuleCopy> module_for(Plan& plan, const char* name) {
    int format = find_format_index(name);
    if (format < 0) {
        return nullptr;
    }
    // A reference into the plan's table, so the assignment below fills the cache. A failed copy is
    // kept too, with a null decode, and later files of that format don't try it again.
    std::shared_ptr<const ModuleCopy>& copy = plan.modules[format];
    if (copy == nullptr) {
        auto made = std::make_shared<ModuleCopy>();
        std::vector<uint8_t> image;
        if (copy_format_module(name, &image)) {
            const BuiltinModule* code =
                resolve_copied_module(image.data(), static_cast<uint32_t>(image.size()), 1);
            made->decode = code != nullptr ? code->decode : nullptr;
        }
        copy = std::move(made);
    }
    return copy->decode != nullptr ? copy : nullptr;
}

// Opens the next files while the window holds their frame pictures (read_ahead.h) and hands
// them to the workers.
void open_ahead(Plan& plan) {
    while (plan.opened < plan.pictures.size() && plan.opened < plan.next_turn + MOST_AHEAD) {
        Picture& p = *plan.pictures[plan.opened];
        {
            MutexLock hold(plan.lock);
            // A refused reservation ends the round with `opened` unchanged, so files are opened
            // strictly in order and this one is tried again at the next turn.
            if (!reserve_frame(plan, p)) {
                return;
            }
        }
        ++plan.opened;
        // The module copy and the file opening run without the lock, so workers aren't held up by
        // them. The picture is marked QUEUED only once both are in place.
        p.module = module_for(plan, p.name);
        if (p.module != nullptr) {
            p.file = platform().files->open_reader(p.name);
        }
        MutexLock hold(plan.lock);
        // Null for a missing module as well as for a failed open; either way the reservation made
        // above is given back.
        if (p.file == nullptr) {
            free_picture(plan, p);
            plan.set_stage(p, Stage::RELEASED);  // decoded in its turn
            continue;
        }
        plan.set_stage(p, Stage::QUEUED);
        ++plan.stats.opened;
        plan.work.notify_one();
    }
}

void start_workers(Plan& plan, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        try {
            // Workers are numbered from 1 and keep a reference to the plan, which must stay at its
            // address until they are joined.
            plan.workers.emplace_back(run_worker, std::ref(plan), i + 1);
        } catch (const std::system_error&) {
            break;  // as many as the host would start
        }
    }
    MutexLock hold(plan.lock);
    plan.stats.workers = static_cast<uint32_t>(plan.workers.size());
}

}  // namespace

}  // namespace read_ahead

using namespace read_ahead;

uint32_t read_ahead_threads() {
    auto threads = static_cast<uint32_t>(number_setting("PXR_THREADS", MOST_THREADS));
    threads = threads != 0 ? threads : platform().system->processor_count();
    // The limits matter for the processor count: 0 becomes 1, and 96 becomes 64.
    return threads < 1 ? 1 : threads > MOST_THREADS ? MOST_THREADS : threads;
}

uint64_t read_ahead_memory_bound() {
    uint64_t asked = number_setting("PXR_MEMORY_MB", MOST_BOUND_MB);
    if (asked != 0) {
        return asked * MIB;
    }
    uint64_t eighth = platform().system->physical_memory() / 8;
    // 2 GiB of memory gives 256 MiB, 16 GiB gives the default 512 MiB, and so does an unknown size
    // reported as 0. Only PXR_MEMORY_MB can go above the default.
    return eighth != 0 && eighth < DEFAULT_BOUND ? eighth : DEFAULT_BOUND;
}

void read_ahead_begin(PrintRun& run, const FileEntry* entries, uint32_t count) {
    read_ahead_end(run);
    // Must follow read_ahead_end, which stores the old plan's statistics here.
    run.read_ahead_last = ReadAheadStats{};
    uint32_t threads = read_ahead_threads();
    // The calling thread is one of the count, so below 2 no worker would be left.
    if (threads < 2) {
        return;
    }
    auto plan = std::make_unique<Plan>();
    for (uint32_t i = 0; i < count; ++i) {
        // Directories get no turn: read_ahead_turn may be called for files only, in this order.
        if ((entries[i].attributes & ATTR_DIRECTORY) != 0) {
            continue;
        }
        auto p = std::make_unique<Picture>();
        p->index = static_cast<uint32_t>(plan->pictures.size());
        std::memcpy(p->name, entries[i].file_name, sizeof p->name - 1);
        plan->pictures.push_back(std::move(p));
    }
    if (plan->pictures.size() < 2) {
        return;
    }
    plan->settings = settings_for(run);
    // Sized before open_ahead, because module_for indexes it by format number.
    plan->modules.resize(MAX_FORMATS);
    {
        MutexLock hold(plan->lock);
        plan->stats.bound = plan->settings.bound;
        plan->stats.budget = plan->settings.budget;
        plan->largest_decode.assign(threads, 0);
    }
    open_ahead(*plan);
    auto workers = static_cast<uint32_t>(plan->pictures.size());
    // Never more workers than files: with 8 threads, 3 files get 3 workers and 10 files get 7.
    start_workers(*plan, workers < threads - 1 ? workers : threads - 1);
    // Moving the pointer leaves the Plan itself in place, so the workers' references stay valid.
    run.read_ahead = std::move(plan);
}

void read_ahead_turn(PrintRun& run, const FileEntry& entry) {
    Plan* plan = run.read_ahead.get();
    if (plan == nullptr) {
        return;
    }
    // A turn beyond the last planned file, or for another name, ends the whole plan; later turns
    // then return at once.
    if (plan->next_turn >= plan->pictures.size() ||
        std::strncmp(plan->pictures[plan->next_turn]->name, entry.file_name,
                     sizeof entry.file_name) != 0) {
        read_ahead_end(run);  // the walk is not the one planned
        return;
    }
    {
        MutexLock hold(plan->lock);
        end_decode(*plan, &plan->turn_held);
        plan->current = plan->next_turn;
        if (plan->current > 0) {
            drop_picture(*plan, *plan->pictures[plan->current - 1]);  // the turns follow in order
        }
    }
    // Moves the window on by one file. The previous picture is dropped before open_ahead runs, so
    // that its memory can be reserved again.
    ++plan->next_turn;
    open_ahead(*plan);
}

void read_ahead_end(PrintRun& run) {
    if (run.read_ahead == nullptr) {
        return;
    }
    Plan& plan = *run.read_ahead;
    {
        MutexLock hold(plan.lock);
        // Set under the lock together with every picture's stop flag, then all waiting workers are
        // woken to see it.
        plan.ending = true;
        for (const auto& p : plan.pictures) {
            p->stop = true;
        }
        plan.work.notify_all();
    }
    for (std::thread& worker : plan.workers) {
        // Joined without the lock, since a worker that needs it to finish would otherwise block
        // forever.
        worker.join();
    }
    {
        MutexLock hold(plan.lock);
        // Taken after the joins, when no worker can change the figures any more.
        run.read_ahead_last = plan.stats;
    }
    // The lock is part of the plan, so the block above has to release it before the plan is
    // destroyed.
    run.read_ahead.reset();
}

ReadAheadStats read_ahead_stats(const PrintRun& run) {
    if (run.read_ahead != nullptr) {
        // Workers may still be running, so the figures are copied under the lock.
        MutexLock hold(run.read_ahead->lock);
        return run.read_ahead->stats;
    }
    return run.read_ahead_last;
}

}  // namespace pxr
