// The read-ahead's workers: each reads the header of the first file opened ahead whose header
// is unread, or else decodes the queried picture that takes longest once the budget holds it,
// as a file's turn would (frame_decode.h), with its file, host memory for the decoder's
// buffers (told to the main thread through the picture's events) and the picture's stop flag;
// then it looks for the next piece of work.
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
        wake_at(lines);
        return true;
    }
    bool holding(uint32_t, uint32_t total) override {
        if (total == 0) {
            return true;
        }
        picture_.held_total.store(total);
        wake_at(picture_.held_steps.fetch_add(1) + 1);
        return true;
    }

  private:
    // The `count`th line or step: the first and every few wake the main thread if it waits.
    void wake_at(uint32_t count) {
        if ((count == 1 || count % WAKE_EVERY_LINES == 0) && plan_.watched.load() == &picture_) {
            MutexLock hold(plan_.lock);
            plan_.progress.notify_all();
        }
    }

    Plan& plan_;
    Picture& picture_;
};

// The tables of acquisition for this picture, in host memory.
struct Tables {
    uint8_t grey_map[256] = {};
    uint16_t scale_table[2 * MAX_FRAME_SIDE] = {};
};

// Host memory for one piece of work on a picture, its buffers recorded; the conventional
// memory it reached for is counted into the picture.
template <typename Work>
void with_host_memory(Plan& plan, Picture& p, Work work) {
    Recorder recorder(plan, p);
    uint32_t refusals = far_refusals_on_this_thread();
    {
        HostMemory memory(&recorder);
        work(memory);
    }
    p.arena_refusals += far_refusals_on_this_thread() - refusals;
}

// The header, whether the picture can be shaped here as in its turn, and what its decode will
// take. A header that cannot be read leaves the file to its turn.
void query(Plan& plan, Picture& p) {
    const Settings& s = plan.settings;
    ImageInfo info = {};
    DecodeWork work;
    bool ok = false;
    with_host_memory(plan, p, [&](DecodeMemory& memory) {
        FileSource source;
        ok = source.attach(p.file.get()) &&
             decode_header(p.module->decode, source, memory, &info, &work) == RESULT_OK &&
             info.width != 0 && info.height != 0;
    });
    DecodeEstimate estimate = estimate_decode(s, info, work, p.file->size());
    MutexLock hold(plan.lock);
    p.query_info = info;
    p.query_ok = ok;
    p.estimate = estimate;
    if (plan.stage(p) == Stage::DROPPED) {
        free_picture(plan, p);
        plan.set_stage(p, Stage::RELEASED);
    } else if (!ok) {
        p.file.reset();
        plan.set_stage(p, Stage::FINISHED);
    } else {
        plan.set_stage(p, Stage::QUERIED);
    }
    plan.work.notify_all();
    plan.progress.notify_all();
}

void decode_lines(Plan& plan, Picture& p, DecodeMemory& memory) {
    const Settings& s = plan.settings;
    const ImageInfo& info = p.query_info;
    auto tables = std::unique_ptr<Tables>(new (std::nothrow) Tables);
    if (tables == nullptr) {
        p.outcome.result = RESULT_NO_MEMORY;
        return;
    }
    if (info.bits_per_pixel != 1 && info.bits_per_pixel != 24) {
        fill_grey_map(info, s.halftone, tables->grey_map);
    }
    if (s.scaled) {
        fill_scale_table(info, s.frame_width, s.frame_height, tables->scale_table);
    }
    FrameShape shape = make_frame_shape(info, s.frame_width, s.frame_height, s.rule,
                                        tables->grey_map, s.scaled ? tables->scale_table : nullptr);
    if (!p.picture.allocate(shape.line_bytes, s.frame_height)) {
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
    if (p.outcome.result == RESULT_FILE_ERROR) {
        p.outcome.reason = p.file->failure_reason();
    }
}

void decode(Plan& plan, Picture& p) {
    with_host_memory(plan, p, [&](DecodeMemory& memory) { decode_lines(plan, p, memory); });
    MutexLock hold(plan.lock);
    end_decode(plan, &plan.decode_held(p));
    p.file.reset();
    if (plan.stage(p) == Stage::DROPPED) {
        free_picture(plan, p);
        plan.set_stage(p, Stage::RELEASED);
    } else {
        plan.set_stage(p, Stage::FINISHED);
    }
    count_waiting(plan);
    plan.progress.notify_all();
}

struct Job {
    Picture* picture = nullptr;
    bool query = false;
    bool hand_back = false;
};

// Headers first, in file order (the order of the decodes needs them), then the longest decode
// once the budget holds it; nothing while the turn's own decode waits for budget.
Job next_job(Plan& plan, uint32_t thread) PXR_REQUIRES(plan.lock) {
    for (size_t i = plan.current; i < plan.pictures.size(); ++i) {
        Picture& p = *plan.pictures[i];
        if (plan.stage(p) == Stage::NOT_OPENED) {
            break;  // files are opened in order
        }
        if (plan.stage(p) == Stage::QUEUED) {
            plan.set_stage(p, Stage::QUERYING);
            return {&p, true};
        }
    }
    Picture* longest = plan.main_waiting ? nullptr : longest_queried(plan);
    if (longest == nullptr || !decode_fits(plan, longest->estimate.bytes)) {
        return {};
    }
    bool hand_back =
        begin_decode(plan, thread, longest->estimate.bytes, &plan.decode_held(*longest));
    plan.set_stage(*longest, Stage::DECODING);
    plan.stats.decode_order.push_back(longest->index);
    return {longest, false, hand_back};
}

}  // namespace

void run_worker(Plan& plan, uint32_t thread) {
    for (;;) {
        Job job;
        {
            MutexLock hold(plan.lock);
            while (!plan.ending && (job = next_job(plan, thread)).picture == nullptr) {
                hold.wait(plan.work);
            }
            if (plan.ending) {
                return;
            }
        }
        if (job.hand_back) {
            platform().system->hand_back_freed_memory();
        }
        if (job.query) {
            query(plan, *job.picture);
        } else {
            decode(plan, *job.picture);
        }
    }
}

}  // namespace pxr::read_ahead
