// The file's turn: the picture decoded ahead goes into the line store as if it were decoded
// now (see read_ahead.h), or the file is left to be decoded here.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/real_memory.h"
#include "pxr/print/acquire.h"
#include "pxr/print/print_run.h"
#include "pxr/print/read_ahead_plan.h"
#include "pxr/services/format_module.h"
#include "pxr/store/line_store.h"

namespace pxr {

namespace read_ahead {

namespace {

bool same_picture(const ImageInfo& a, const ImageInfo& b) {
    return a.width == b.width && a.height == b.height && a.bits_per_pixel == b.bits_per_pixel &&
           a.colour_bits == b.colour_bits && a.row_bytes == b.row_bytes &&
           std::memcmp(a.palette, b.palette, sizeof a.palette) == 0;
}

// The module loaded for the turn names the same built-in code as the copy the worker used.
bool same_code(uint8_t* module, const ModuleCopy& copy) {
    return module_decode_entry(module) == copy.decode;
}

// While it lives the main thread watches the picture: it waits for it without the keyboard
// (as a decoder between two lines), and the worker wakes it at its first line and every few
// lines. Each wait is a loop over its condition: while (...) hold.wait(plan.progress).
class Watching {
  public:
    Watching(Plan& plan, Picture& p) : plan_(plan) { plan_.watched = &p; }
    ~Watching() { plan_.watched = nullptr; }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

  private:
    Plan& plan_;
};

// The conventional buffers of the decode, taken and given back in the decoder's order: the
// events the worker has told so far are copied under the plan's lock (only those not copied
// yet: the list only grows while the turn watches the picture), and replayed outside it.
class BufferReplay {
  public:
    ~BufferReplay() { give_back_all(); }
    void give_back_all() {
        for (auto& [id, block] : live_) {
            far_free(block);
        }
        live_.clear();
    }
    // Under the plan's lock: the picture's events.
    void catch_up(const std::vector<BufferEvent>& told) {
        if (told.size() > events_.size()) {
            events_.insert(events_.end(),
                           told.begin() + static_cast<std::ptrdiff_t>(events_.size()), told.end());
        }
    }
    // Applies the events that came before line `lines` + 1; false when a buffer cannot be
    // had.
    bool apply(uint32_t lines) {
        for (; next_ < events_.size() && events_[next_].lines_before <= lines; ++next_) {
            const BufferEvent& e = events_[next_];
            if (!e.taken) {
                give_back(e.id);
                continue;
            }
            uint8_t* block = far_alloc(e.size);
            if (block == nullptr) {
                return false;
            }
            live_.emplace_back(e.id, block);
        }
        return true;
    }

  private:
    void give_back(uint32_t id) {
        auto it =
            std::find_if(live_.begin(), live_.end(),
                         [&](const std::pair<uint32_t, uint8_t*>& b) { return b.first == id; });
        if (it != live_.end()) {
            far_free(it->second);
            live_.erase(it);
        }
    }
    std::vector<BufferEvent> events_;
    std::vector<std::pair<uint32_t, uint8_t*>> live_;
    size_t next_ = 0;
};

// Until the worker has delivered its first line or finished: whether its picture can stand
// for a decode here. Meanwhile the turn watches the steps of reading a picture held whole as
// it watches them in a decode here, as they come: they fill the progress box, and Esc at one
// of them stops the turn (*stopped = RESULT_ABORTED). They all come before the first line.
bool usable_start(const ImageState& image, Plan& plan, Picture& p, uint8_t* module,
                  BufferReplay& buffers, TurnWatch& watch, uint16_t* stopped) {
    {
        MutexLock hold(plan.lock);
        if (!p.query_ok || !same_picture(p.query_info, image.image_info) ||
            plan.settings.scaled != (image.scale_table != nullptr) ||
            !same_code(module, *p.module)) {
            return false;
        }
    }
    uint32_t watched = 0;
    for (;;) {
        bool started = false;
        uint32_t steps = 0;
        {
            MutexLock hold(plan.lock);
            Watching watching(plan, p);
            while (plan.stage(p) != Stage::FINISHED && p.lines.load() == 0 &&
                   p.held_steps.load() == watched) {
                hold.wait(plan.progress);
            }
            started = plan.stage(p) == Stage::FINISHED || p.lines.load() != 0;
            steps = p.held_steps.load();  // final once the first line is there
            buffers.catch_up(plan.events(p));
        }
        // The decoder takes its buffers before it reads: one that cannot be had here fails
        // the decode here too, before its first step.
        if (steps != watched && !buffers.apply(0)) {
            return false;
        }
        for (; watched < steps; ++watched) {
            if (!watch.holding(watched + 1, p.held_total.load())) {
                *stopped = RESULT_ABORTED;
                return false;
            }
        }
        if (started) {
            break;
        }
    }
    {
        MutexLock hold(plan.lock);
        const DecodeOutcome& outcome = p.outcome;
        if (plan.stage(p) == Stage::FINISHED && p.lines.load() == 0 &&
            (outcome.result == RESULT_NO_MEMORY || p.arena_refusals != 0 ||
             (outcome.result == RESULT_ABORTED && !outcome.header_changed))) {
            return false;  // short of host memory, or a module that reached for the arena
        }
        buffers.catch_up(plan.events(p));
    }
    return buffers.apply(0);
}

// The lines as they come, each watched by the turn as a line decoded here is (counted into
// the progress box, Esc polled), until the decode's end (true), Esc (RESULT_ABORTED) or a
// buffer taken after the first line that cannot be had (RESULT_NO_MEMORY).
bool replay_lines(TurnWatch& watch, Plan& plan, Picture& p, BufferReplay& buffers,
                  uint16_t* stopped) {
    uint32_t replayed = 0;
    for (;;) {
        uint32_t lines = 0;
        bool finished = false;
        {
            MutexLock hold(plan.lock);
            Watching watching(plan, p);
            while (plan.stage(p) != Stage::FINISHED && p.lines.load() <= replayed) {
                hold.wait(plan.progress);
            }
            finished = plan.stage(p) == Stage::FINISHED;
            lines = p.lines.load();
            buffers.catch_up(plan.events(p));
        }
        for (; replayed < lines; ++replayed) {
            if (!buffers.apply(replayed)) {
                *stopped = RESULT_NO_MEMORY;
                return false;
            }
            if (!watch.line_shaped(replayed + 1)) {
                *stopped = RESULT_ABORTED;
                return false;
            }
        }
        if (finished) {
            buffers.apply(replayed);
            return true;
        }
    }
}

// What the turn's own decode will take: what the worker's query found, else what the turn's
// header says.
uint64_t turn_decode_bytes(const Plan& plan, const Picture& p, const ImageInfo& info)
    PXR_REQUIRES(plan.lock) {
    if (plan.stage(p) == Stage::QUERIED && p.query_ok) {
        return p.estimate.bytes;
    }
    return estimate_decode(plan.settings, info, DecodeWork{}, 0).bytes;
}

// The turn decodes its file itself: its decode waits for the budget (no worker begins one
// meanwhile) and holds it until read_ahead_decoded_here. True when freed memory is to be
// handed back (begin_decode).
bool decode_in_turn(Plan& plan, Picture& p, const ImageInfo& info, MutexLock& hold)
    PXR_REQUIRES(plan.lock) {
    uint64_t bytes = turn_decode_bytes(plan, p, info);
    drop_picture(plan, p);
    ++plan.stats.decoded_here;
    plan.main_waiting = true;
    while (!decode_fits(plan, bytes)) {
        hold.wait(plan.progress);
    }
    plan.main_waiting = false;
    bool hand_back = begin_decode(plan, 0, bytes, &plan.turn_held);
    plan.work.notify_all();
    return hand_back;
}

// The file is decoded in its turn after all.
bool decode_here_after_all(Plan& plan, Picture& p, const ImageInfo& info) {
    bool hand_back = false;
    {
        MutexLock hold(plan.lock);
        hand_back = decode_in_turn(plan, p, info, hold);
    }
    if (hand_back) {
        platform().system->hand_back_freed_memory();
    }
    return false;
}

}  // namespace

}  // namespace read_ahead

using namespace read_ahead;

bool read_ahead_read(PrintRun& run, uint8_t* module, const char* file_name, uint16_t* result) {
    ImageState& image = run.image;
    Plan* plan = run.read_ahead.get();
    if (plan == nullptr || plan->next_turn == 0) {
        return false;
    }
    Picture& p = *plan->pictures[plan->next_turn - 1];
    if (std::strncmp(p.name, file_name, sizeof p.name) != 0) {
        return false;
    }
    bool begun = false;
    {
        MutexLock hold(plan->lock);
        Watching watching(*plan, p);
        while (plan->stage(p) == Stage::QUERYING) {
            hold.wait(plan->progress);
        }
        begun = worker_has(*plan, p);
    }
    if (!begun) {
        return decode_here_after_all(*plan, p, image.image_info);  // no worker has begun it
    }
    BufferReplay buffers;
    TurnWatch watch(image);
    uint16_t stopped = RESULT_OK;
    if (!usable_start(image, *plan, p, module, buffers, watch, &stopped)) {
        buffers.give_back_all();
        if (stopped != RESULT_OK) {
            MutexLock hold(plan->lock);
            drop_picture(*plan, p);
            *result = stopped;  // Esc while the worker read the picture
            ++plan->stats.taken;
            return true;
        }
        return decode_here_after_all(*plan, p, image.image_info);
    }
    bool completed = replay_lines(watch, *plan, p, buffers, &stopped);
    buffers.give_back_all();
    if (completed) {
        // The worker has finished: what it produced no longer changes.
        *result = take_decoded(image, p.outcome, p.picture);
    } else {
        *result = stopped;
    }
    MutexLock hold(plan->lock);
    ++plan->stats.taken;
    drop_picture(*plan, p);
    return true;
}

void read_ahead_decoded_here(PrintRun& run) {
    Plan* plan = run.read_ahead.get();
    if (plan != nullptr) {
        MutexLock hold(plan->lock);
        end_decode(*plan, &plan->turn_held);
    }
}

}  // namespace pxr
