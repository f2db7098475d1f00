// The read-ahead's own records, shared by its files (read_ahead.cpp: the plan;
// read_ahead_budget.cpp: the memory budget and the pictures' release; read_ahead_order.cpp:
// what a decode will take and which is longest; read_ahead_worker.cpp: the workers;
// read_ahead_take.cpp: the turn's take).
//
// Locking: the plan's lock guards the fields marked PXR_GUARDED_BY and a picture's stage,
// budget and buffer events, which are reached only through the plan's accessors that require
// the lock (the Clang build checks both, platform/thread_safety.h). A picture's query results
// are written by its worker before its stage becomes QUERIED (or FINISHED, for a header that
// could not be read), everything else it produces before the stage becomes FINISHED; the
// other threads read them only after they have seen that stage under the lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "module_api/module_interface.h"
#include "modules/decode_context.h"
#include "platform/platform.h"
#include "platform/thread_safety.h"
#include "pxr/print/frame_decode.h"
#include "pxr/print/read_ahead.h"

namespace pxr::read_ahead {

// Files opened ahead of the one printing, at most: each holds a file descriptor until its
// decode ends.
constexpr uint32_t MOST_AHEAD = 128;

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

// Where a picture stands. The main thread moves it out of NOT_OPENED, QUEUED and QUERIED
// (into QUEUED, RELEASED or DROPPED), a worker through QUERYING, QUERIED, DECODING and
// FINISHED; each under the lock.
enum class Stage {
    NOT_OPENED,  // its file is not open yet (files are opened in order)
    QUEUED,      // opened, its header not read yet
    QUERYING,    // a worker reads its header
    QUERIED,     // the query's results stand: waiting for a worker (the longest first)
    DECODING,    // a worker decodes it, its lines come
    FINISHED,    // the worker is done: everything it produced stands
    DROPPED,     // given up while a worker had it: the worker frees it when it stops
    RELEASED,    // no worker has it and it holds nothing: decoded in its turn, if at all
};

// What a decode is expected to take: bytes held (beside its frame picture) and time.
struct DecodeEstimate {
    uint64_t bytes = 0;
    uint64_t cost = 0;  // nanoseconds of one processor, about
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
    DecodeEstimate estimate;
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
    uint64_t frame_held_ = 0;   // the window's bytes for its frame picture
    uint64_t decode_held_ = 0;  // the budget of its decode in flight
    std::vector<BufferEvent> events_;
};

struct Settings {
    uint16_t frame_width = 0, frame_height = 0;
    bool halftone = false;
    // Fitted pictures are scaled from a table in the worker's tables: when fitting and the
    // frame's sides fit the table.
    bool scaled = false;
    ShapeRule rule;            // how the run shapes its pictures (acquire.h's shape_rule)
    uint64_t bound = 0;        // PXR_MEMORY_MB's
    uint64_t budget = 0;       // the bound less what the program held when the plan began
    uint64_t frame_bytes = 0;  // the largest frame picture, its line flags included
};

struct Plan {
    Settings settings;
    std::vector<std::unique_ptr<Picture>> pictures;  // file order
    // By format, once copied (a copy that names no built-in code stands for a failed one).
    std::vector<std::shared_ptr<const ModuleCopy>> modules;
    uint32_t opened = 0;     // pictures [0, opened) have been opened (main thread only)
    uint32_t next_turn = 0;  // the next picture print_file should turn to (main thread only)

    Mutex lock;
    std::condition_variable work;      // for workers: a picture queued or queried, budget, the end
    std::condition_variable progress;  // for the main thread: a query, a line, a finish, budget
    std::atomic<Picture*> watched{nullptr};  // the picture the main thread waits on

    uint32_t current PXR_GUARDED_BY(lock) = 0;  // the picture of the file printing
    bool ending PXR_GUARDED_BY(lock) = false;
    // The budget: the frame pictures of the window and the decodes in flight.
    uint64_t frames_held PXR_GUARDED_BY(lock) = 0;
    uint64_t decodes_held PXR_GUARDED_BY(lock) = 0;
    uint32_t decoding PXR_GUARDED_BY(lock) = 0;      // decodes in flight, the turn's included
    bool alone PXR_GUARDED_BY(lock) = false;         // the one in flight did not fit beside others
    bool main_waiting PXR_GUARDED_BY(lock) = false;  // the turn's decode waits for budget
    uint64_t turn_held PXR_GUARDED_BY(lock) = 0;     // the budget of the turn's decode
    // What the threads may keep of the memory their decodes freed (each about its largest
    // decode; thread 0 is the main one), until it is handed back to the host (read_ahead.h).
    std::vector<uint64_t> largest_decode PXR_GUARDED_BY(lock);
    uint64_t kept PXR_GUARDED_BY(lock) = 0;
    bool handed_back PXR_GUARDED_BY(lock) = false;
    ReadAheadStats stats PXR_GUARDED_BY(lock);

    std::vector<std::thread> workers;

    // A picture's fields under the lock.
    Stage stage(const Picture& p) const PXR_REQUIRES(lock) { return p.stage_; }
    void set_stage(Picture& p, Stage stage) PXR_REQUIRES(lock) { p.stage_ = stage; }
    uint64_t& frame_held(Picture& p) PXR_REQUIRES(lock) { return p.frame_held_; }
    uint64_t& decode_held(Picture& p) PXR_REQUIRES(lock) { return p.decode_held_; }
    std::vector<BufferEvent>& events(Picture& p) PXR_REQUIRES(lock) { return p.events_; }
};

// The memory budget and the pictures' release (read_ahead_budget.cpp).
// Whether a decode of `bytes` may begin now: it fits beside the others in flight, or none is.
bool decode_fits(const Plan& plan, uint64_t bytes) PXR_REQUIRES(plan.lock);
// A decode begins on thread `thread` (0 the main one), holding `bytes` in *held; true when
// the memory that the threads keep has outgrown the budget: the caller then hands freed memory
// back to the host (System::hand_back_freed_memory) once it has let go of the lock. It ends,
// giving the bytes back.
bool begin_decode(Plan& plan, uint32_t thread, uint64_t bytes, uint64_t* held)
    PXR_REQUIRES(plan.lock);
void end_decode(Plan& plan, uint64_t* held) PXR_REQUIRES(plan.lock);
// The window's bytes for a picture's frame, false when the window is full.
bool reserve_frame(Plan& plan, Picture& picture) PXR_REQUIRES(plan.lock);
// The main thread gives up a picture; its buffers go when no worker uses them any more.
void drop_picture(Plan& plan, Picture& picture) PXR_REQUIRES(plan.lock);
// True while a worker has the picture (QUERYING, DECODING, FINISHED).
bool worker_has(const Plan& plan, const Picture& picture) PXR_REQUIRES(plan.lock);
// Frees what a finished or never decoded picture holds.
void free_picture(Plan& plan, Picture& picture) PXR_REQUIRES(plan.lock);
void count_waiting(Plan& plan) PXR_REQUIRES(plan.lock);

// What a decode will take (read_ahead_order.cpp), from its query: the header, the decoder's
// word on its work and the file's size.
DecodeEstimate estimate_decode(const Settings& settings, const ImageInfo& info,
                               const DecodeWork& work, uint32_t file_bytes);
// The queried picture whose decode takes longest, or null.
Picture* longest_queried(Plan& plan) PXR_REQUIRES(plan.lock);

// The workers (read_ahead_worker.cpp).
void run_worker(Plan& plan, uint32_t thread);

}  // namespace pxr::read_ahead
