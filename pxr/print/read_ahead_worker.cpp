// The read-ahead's workers: each takes the first queued picture, reads its header and decodes
// it as a file's turn would (frame_decode.h), with its file, host memory for the decoder's
// buffers (told to the main thread through the picture's events) and the picture's stop flag,
// and waits for the next one.
#include <algorithm>
#include <cstring>
#include <new>

#include "modules/decode_context.h"
#include "platform/real_memory.h"
#include "pxr/print/frame_shape.h"
#include "pxr/print/read_ahead_plan.h"

namespace pxr::read_ahead {

namespace {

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
        MutexLock hold(plan_.lock);
        plan_.events(picture_).push_back(event);
    }
    Plan& plan_;
    Picture& picture_;
};

// Each shaped line is counted for the main thread, without the keyboard (the main thread polls
// it when it takes the picture). The main thread, when it waits for this picture, is woken at
// the first line and then every few lines (it takes all the lines there are when it wakes);
// the steps of reading a picture held whole before its first line are counted the same way.
class WorkerWatch : public LineWatch {
  public:
    WorkerWatch(Plan& plan, Picture& picture) : plan_(plan), picture_(picture) {}
    bool line_shaped(uint32_t lines) override {
        picture_.lines.store(lines);
        if ((lines == 1 || lines % WAKE_EVERY_LINES == 0) && plan_.watched.load() == &picture_) {
            MutexLock hold(plan_.lock);
            plan_.progress.notify_all();
        }
        return true;
    }
    bool holding(uint32_t, uint32_t total) override {
        if (total == 0) {
            return true;
        }
        picture_.held_total.store(total);
        uint32_t steps = picture_.held_steps.fetch_add(1) + 1;
        if ((steps == 1 || steps % WAKE_EVERY_LINES == 0) && plan_.watched.load() == &picture_) {
            MutexLock hold(plan_.lock);
            plan_.progress.notify_all();
        }
        return true;
    }

  private:
    Plan& plan_;
    Picture& picture_;
};

// About what the decoder holds at most: one decoded picture (a progressive JPEG's
// coefficients, a picture turned upright or interlaced).
uint64_t decoding_bytes(const ImageInfo& info) {
    uint64_t pixels = static_cast<uint64_t>(info.width) * info.height;
    return info.bits_per_pixel == 1 ? pixels / 8 : info.bits_per_pixel > 8 ? pixels * 3 : pixels;
}

void finish(Plan& plan, Picture& p) {
    MutexLock hold(plan.lock);
    if (plan.stage(p) == Stage::DROPPED) {
        free_picture(plan, p);
        plan.set_stage(p, Stage::RELEASED);
    } else {
        plan.set_stage(p, Stage::FINISHED);
    }
    count_waiting(plan);
    plan.progress.notify_all();
}

// The tables of acquisition for this picture, in host memory.
struct Tables {
    uint8_t grey_map[256] = {};
    uint16_t scale_table[2 * MAX_FRAME_SIDE] = {};
};

// The query: the header, and whether the picture can be shaped here as in its turn.
bool query(Plan& plan, Picture& p, DecodeMemory& memory, const Tables* tables) {
    const Settings& s = plan.settings;
    FileSource source;
    ImageInfo info = {};
    bool ok = source.attach(p.file.get()) &&
              decode_header(p.module->decode, source, memory, &info) == RESULT_OK &&
              info.width != 0 && info.height != 0;
    bool scaled = ok && s.fit && tables != nullptr &&
                  static_cast<uint32_t>(s.frame_width) + s.frame_height <= 2 * MAX_FRAME_SIDE;
    MutexLock hold(plan.lock);
    p.query_info = info;
    p.query_ok = ok && tables != nullptr;
    p.scaled = scaled;
    if (plan.stage(p) == Stage::QUERYING) {
        plan.set_stage(p, Stage::DECODING);
    }
    plan.progress.notify_all();
    if (!p.query_ok) {
        pass_budget(plan, p);
    }
    return p.query_ok;
}

void decode(Plan& plan, Picture& p, DecodeMemory& memory) {
    const Settings& s = plan.settings;
    auto tables = std::unique_ptr<Tables>(new (std::nothrow) Tables);
    if (!query(plan, p, memory, tables.get())) {
        return;
    }
    const ImageInfo& info = p.query_info;
    if (info.bits_per_pixel != 1 && info.bits_per_pixel != 24) {
        fill_grey_map(info, s.halftone, tables->grey_map);
    }
    if (p.scaled) {
        fill_scale_table(info, s.frame_width, s.frame_height, tables->scale_table);
    }
    FrameShape shape = make_frame_shape(info, s.frame_width, s.frame_height, s.rule,
                                        tables->grey_map, p.scaled ? tables->scale_table : nullptr);
    uint16_t line_bytes = shape.line_bytes;
    size_t frame_bytes = static_cast<size_t>(line_bytes) * s.frame_height;
    uint64_t working = decoding_bytes(info);
    {
        MutexLock hold(plan.lock);
        if (!take_budget(plan, p, working + frame_bytes, hold)) {
            p.outcome.result = RESULT_ABORTED;
            return;
        }
    }
    if (!p.picture.allocate(line_bytes, s.frame_height)) {
        p.outcome.result = RESULT_NO_MEMORY;
        return;
    }
    FileSource source;
    FrameDecode d;
    d.decode = p.module->decode;
    d.source = &source;
    d.memory = &memory;
    d.stop = &p.stop;
    d.shape = shape;
    WorkerWatch watch(plan, p);
    if (source.attach(p.file.get())) {
        p.outcome = decode_frame_picture(d, info, p.picture, watch);
    } else {
        p.outcome.result = RESULT_FILE_ERROR;
    }
    MutexLock hold(plan.lock);
    give_back_budget(plan, p, working);
}

void decode_with_host_memory(Plan& plan, Picture& p) {
    Recorder recorder(plan, p);
    uint32_t refusals = far_refusals_on_this_thread();
    {
        HostMemory memory(&recorder);
        decode(plan, p, memory);
    }
    p.arena_refusals = far_refusals_on_this_thread() - refusals;
    finish(plan, p);
}

Picture* next_queued(Plan& plan) PXR_REQUIRES(plan.lock) {
    for (uint32_t i = plan.current; i < plan.pictures.size(); ++i) {
        Picture& p = *plan.pictures[i];
        if (plan.stage(p) == Stage::NOT_OPENED) {
            return nullptr;  // files are opened in order
        }
        if (plan.stage(p) == Stage::QUEUED) {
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
            MutexLock hold(plan.lock);
            while (!plan.ending && (p = next_queued(plan)) == nullptr) {
                hold.wait(plan.work);
            }
            if (plan.ending) {
                return;
            }
            plan.set_stage(*p, Stage::QUERYING);
        }
        decode_with_host_memory(plan, *p);
    }
}

}  // namespace pxr::read_ahead
