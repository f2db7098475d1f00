// The read-ahead's workers: each takes the first queued picture, decodes it through the
// module's built-in entries inside a DecodeContext (its file, host memory for the decoder's
// buffers, a record of them), shapes every line into the frame-sized picture, and waits for
// the next one.
#include <algorithm>
#include <cstring>
#include <new>

#include "modules/decode_context.h"
#include "platform/real_memory.h"
#include "pxr/print/frame_shape.h"
#include "pxr/print/read_ahead_plan.h"

namespace pxr::read_ahead {

namespace {

// What the line callback of one decode works with.
struct Job {
    Plan* plan;
    Picture* picture;
    const ImageInfo* info;  // the record the module fills
    FrameShape shape;
};

thread_local Job* current_job = nullptr;

constexpr uint32_t WAKE_EVERY_LINES = 16;

// The decoder's buffers, told to the main thread through the picture's events.
class Recorder : public BufferRecorder {
  public:
    Recorder(Plan& plan, Picture& picture) : plan_(plan), picture_(picture) {}
    void taken(uint32_t id, uint32_t size) override { add({true, id, size}); }
    void given_back(uint32_t id) override { add({false, id, 0}); }

  private:
    void add(BufferEvent event) {
        event.lines_before = picture_.lines.load();
        std::lock_guard<std::mutex> hold(plan_.lock);
        picture_.events.push_back(event);
    }
    Plan& plan_;
    Picture& picture_;
};

// The line callback on a worker: as accept_line, into the picture instead of the line store,
// and without the keyboard (the main thread polls it when it takes the picture).
uint16_t shape_line(const uint8_t* line, uint16_t index) {
    Job& job = *current_job;
    const FrameShape& shape = job.shape;
    Picture& p = *job.picture;
    if (job.info->width != shape.image_width || job.info->height != shape.image_height ||
        job.info->bits_per_pixel != shape.image_bits) {
        p.header_changed = true;
        return 0;
    }
    if (p.stop.load(std::memory_order_relaxed)) {
        return 0;
    }
    FrameRun run = frame_lines_showing(shape, index);
    if (run.first != run.end) {
        uint8_t* first = p.frame.bytes + static_cast<size_t>(run.first) * shape.line_bytes;
        shape_frame_line(shape, line, first);
        for (uint32_t r = run.first; r < run.end; ++r) {
            if (r != run.first) {
                std::memcpy(p.frame.bytes + static_cast<size_t>(r) * shape.line_bytes, first,
                            shape.line_bytes);
            }
            p.written.bytes[r] = 1;
        }
    }
    // The main thread, when it waits for this picture, is woken at the first line and then
    // every few lines (it takes all the lines there are when it wakes).
    uint32_t lines = p.lines.fetch_add(1) + 1;
    if ((lines == 1 || lines % WAKE_EVERY_LINES == 0) && job.plan->watched.load() == &p) {
        std::lock_guard<std::mutex> hold(job.plan->lock);
        job.plan->progress.notify_all();
    }
    return 1;
}

uint16_t read_size_for(uint16_t bits) {
    return bits == 1 ? 256 : bits > 8 ? 2048 : 1024;
}

// About what the decoder holds at most: one decoded picture (a progressive JPEG's
// coefficients, a picture turned upright or interlaced).
uint64_t decoding_bytes(const ImageInfo& info) {
    uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
    return info.bits_per_pixel == 1 ? pixels / 8 : info.bits_per_pixel > 8 ? pixels * 3 : pixels;
}

void finish(Plan& plan, Picture& p) {
    std::lock_guard<std::mutex> hold(plan.lock);
    p.finished = true;
    if (p.dropped) {
        free_picture(plan, p);
    }
    count_waiting(plan);
    plan.progress.notify_all();
}

// The tables of acquisition for this picture, in host memory.
struct Tables {
    uint8_t grey_map[256] = {};
    uint16_t scale_table[2 * MAX_FRAME_SIDE] = {};
    NeedLists needs;
};

void decode(Plan& plan, Picture& p) {
    const Settings& s = plan.settings;
    const ModuleCopy& module = *p.module;
    auto* image = const_cast<uint8_t*>(module.image.data());
    ImageInfo info = {};
    bool ok = module.query(image, &info, p.name) == 0 && info.width != 0 && info.height != 0;
    auto tables = std::unique_ptr<Tables>(new (std::nothrow) Tables);
    bool scaled = ok && s.fit && tables != nullptr &&
                  static_cast<uint32_t>(s.frame_width) + s.frame_height <= 2 * MAX_FRAME_SIDE;
    {
        std::lock_guard<std::mutex> hold(plan.lock);
        p.query_info = info;
        p.query_ok = ok && tables != nullptr;
        p.scaled = scaled;
        p.queried = true;
        plan.progress.notify_all();
    }
    if (!p.query_ok) {
        std::lock_guard<std::mutex> hold(plan.lock);
        pass_budget(plan, p);
        return;
    }
    if (info.bits_per_pixel != 1 && info.bits_per_pixel != 24) {
        fill_grey_map(info, s.halftone, tables->grey_map);
    }
    if (scaled) {
        fill_scale_table(info, s.frame_width, s.frame_height, tables->scale_table);
    }
    p.line_bytes =
        static_cast<uint16_t>(info.bits_per_pixel == 1 ? (s.frame_width + 7) / 8 : s.frame_width);
    size_t frame_bytes = static_cast<size_t>(p.line_bytes) * s.frame_height;
    uint64_t working = decoding_bytes(info);
    {
        std::unique_lock<std::mutex> hold(plan.lock);
        if (!take_budget(plan, p, working + frame_bytes, hold)) {
            p.result = RESULT_ABORTED;
            return;
        }
    }
    if (!p.frame.allocate(frame_bytes) || !p.written.allocate(s.frame_height)) {
        p.result = RESULT_NO_MEMORY;
        return;
    }
    Job job = {
        &plan, &p, &info,
        FrameShape{info.width, info.height, info.bits_per_pixel, s.frame_width, s.frame_height,
                   p.line_bytes, tables->grey_map, scaled ? tables->scale_table : nullptr}};
    info.needs = describe_needs(job.shape, tables->needs);
    current_job = &job;
    p.result = module.read(image, &info, p.name, shape_line, read_size_for(info.bits_per_pixel));
    current_job = nullptr;
    info.needs = nullptr;
    p.final_info = info;
    std::lock_guard<std::mutex> hold(plan.lock);
    give_back_budget(plan, p, working);
}

void decode_in_context(Plan& plan, Picture& p) {
    Recorder recorder(plan, p);
    DecodeContext context;
    context.file = p.file.get();
    context.recorder = &recorder;
    context.stop = &p.stop;
    uint32_t refusals = far_refusals_on_this_thread();
    {
        ScopedDecodeContext in_force(context);
        decode(plan, p);
    }
    p.arena_refusals = far_refusals_on_this_thread() - refusals;
    finish(plan, p);
}

Picture* next_queued(Plan& plan) {
    for (uint32_t i = plan.current; i < plan.pictures.size(); ++i) {
        Picture& p = *plan.pictures[i];
        if (p.claim == Claim::NOT_OPENED) {
            return nullptr;  // files are opened in order
        }
        if (p.claim == Claim::QUEUED) {
            return &p;
        }
    }
    return nullptr;
}

}  // namespace

void run_worker(Plan& plan) {
    for (;;) {
        Picture* p = nullptr;
        {
            std::unique_lock<std::mutex> hold(plan.lock);
            plan.work.wait(hold, [&] { return plan.ending || (p = next_queued(plan)) != nullptr; });
            if (plan.ending) {
                return;
            }
            p->claim = Claim::WORKER;
        }
        decode_in_context(plan, *p);
    }
}

}  // namespace pxr::read_ahead
