// The read-ahead's own records, shared by its three files (read_ahead.cpp: the plan and the
// memory budget; read_ahead_worker.cpp: the workers; read_ahead_take.cpp: the turn's take).
//
// Locking: the plan's lock guards the fields marked PXR_GUARDED_BY and a picture's stage,
// budget and buffer events, which are reached only through the plan's accessors that require
// the lock (the Clang build checks both, platform/thread_safety.h). A picture's query results
// are written by its worker before its stage becomes DECODING, everything else it produces
// before the stage becomes FINISHED; the main thread reads them only after it has seen that
// stage under the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "module_api/module_interface.h"
#include "platform/platform.h"
#include "platform/thread_safety.h"
#include "pxr/print/frame_decode.h"
#include "pxr/print/read_ahead.h"

namespace pxr::read_ahead {

// The decode entry of the built-in code that a copy of a format module's image names.
struct ModuleCopy {
    DecodeEntry decode = nullptr;
};

// A line buffer taken (or given back) by the decoder, after `lines_before` delivered lines.
struct BufferEvent {
    bool taken;
    uint32_t id;
    uint32_t size;
    uint32_t lines_before;
};

// Where a picture stands. The main thread moves it out of NOT_OPENED and QUEUED (into
// QUEUED, RELEASED, or DROPPED), a worker through QUERYING, DECODING and FINISHED; each under
// the lock.
enum class Stage {
    NOT_OPENED,  // its file is not open yet (files are opened in order)
    QUEUED,      // opened, waiting for a worker
    QUERYING,    // a worker reads its header
    DECODING,    // the query's results stand; the worker decodes, its lines come
    FINISHED,    // the worker is done: everything it produced stands
    DROPPED,     // given up while a worker had it: the worker frees it when it stops
    RELEASED,    // no worker has it and it holds nothing: decoded in its turn, if at all
};

struct Picture {
    uint32_t index = 0;
    char name[13] = {};
    // Set by the main thread when it opens the file (before it is queued).
    std::unique_ptr<FileReader> file;
    std::shared_ptr<const ModuleCopy> module;

    // The worker's query.
    ImageInfo query_info = {};
    bool query_ok = false;
    bool scaled = false;
    // The worker's read.
    DecodeOutcome outcome;
    uint32_t arena_refusals = 0;
    FramePicture picture;

    std::atomic<uint32_t> lines{0};  // lines delivered so far
    std::atomic<bool> stop{false};
    // While the picture is read whole before its first line: the steps of that reading so far
    // and how many it takes (LineWatch::holding with a total).
    std::atomic<uint32_t> held_steps{0};
    std::atomic<uint32_t> held_total{0};

  private:
    friend struct Plan;  // under the plan's lock
    Stage stage_ = Stage::NOT_OPENED;
    uint64_t budget_held_ = 0;
    std::vector<BufferEvent> events_;
};

struct Settings {
    uint16_t frame_width = 0, frame_height = 0;
    bool fit = false, halftone = false;
    ShapeRule rule;  // how the run shapes its pictures (acquire.h's shape_rule)
    uint32_t threads = 1;
    uint64_t budget = 0;
};

struct Plan {
    Settings settings;
    std::vector<std::unique_ptr<Picture>> pictures;          // file order
    std::vector<std::shared_ptr<const ModuleCopy>> modules;  // by format, as copied
    std::vector<bool> module_copied;
    uint32_t opened = 0;     // pictures [0, opened) have been opened (main thread only)
    uint32_t next_turn = 0;  // the next picture print_file should turn to (main thread only)

    Mutex lock;
    std::condition_variable work;            // for workers: a queued picture, budget, the end
    std::condition_variable progress;        // for the main thread: a query, a line, a finish
    std::atomic<Picture*> watched{nullptr};  // the picture the main thread waits on

    uint32_t current PXR_GUARDED_BY(lock) = 0;  // the picture of the file printing
    bool ending PXR_GUARDED_BY(lock) = false;
    uint64_t budget_used PXR_GUARDED_BY(lock) = 0;
    uint32_t budget_turn PXR_GUARDED_BY(lock) = 0;  // the picture that takes budget next
    std::vector<bool> budget_passed PXR_GUARDED_BY(lock);
    ReadAheadStats stats PXR_GUARDED_BY(lock);

    std::vector<std::thread> workers;

    // A picture's fields under the lock.
    Stage stage(const Picture& p) const PXR_REQUIRES(lock) { return p.stage_; }
    void set_stage(Picture& p, Stage stage) PXR_REQUIRES(lock) { p.stage_ = stage; }
    uint64_t& budget_held(Picture& p) PXR_REQUIRES(lock) { return p.budget_held_; }
    std::vector<BufferEvent>& events(Picture& p) PXR_REQUIRES(lock) { return p.events_; }
};

// The memory budget (read_ahead.cpp).
bool take_budget(Plan& plan, Picture& picture, uint64_t bytes, MutexLock& held)
    PXR_REQUIRES(plan.lock);
void pass_budget(Plan& plan, const Picture& picture) PXR_REQUIRES(plan.lock);
void give_back_budget(Plan& plan, Picture& picture, uint64_t bytes) PXR_REQUIRES(plan.lock);
// The main thread gives up a picture; its buffers go when no worker uses them any more.
void drop_picture(Plan& plan, Picture& picture) PXR_REQUIRES(plan.lock);
// True while a worker has the picture (QUERYING, DECODING, FINISHED).
bool worker_has(const Plan& plan, const Picture& picture) PXR_REQUIRES(plan.lock);
// Frees what a finished or never decoded picture holds.
void free_picture(Plan& plan, Picture& picture) PXR_REQUIRES(plan.lock);
void count_waiting(Plan& plan) PXR_REQUIRES(plan.lock);

// The workers (read_ahead_worker.cpp).
void run_worker(Plan& plan);

}  // namespace pxr::read_ahead
