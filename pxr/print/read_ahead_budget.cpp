// The read-ahead's memory budget: the frame pictures of the files opened ahead and the decodes
// in flight share it (read_ahead.h); and the release of what a picture holds.
#include <algorithm>

#include "pxr/print/read_ahead_plan.h"

namespace pxr::read_ahead {

namespace {

void note_held(Plan& plan) PXR_REQUIRES(plan.lock) {
    if (!plan.alone) {
        plan.stats.most_held = std::max(plan.stats.most_held, plan.frames_held + plan.decodes_held);
    }
}

}  // namespace

bool decode_fits(const Plan& plan, uint64_t bytes) {
    if (plan.decoding == 0) {
        return true;  // alone, if it must
    }
    return !plan.alone && plan.frames_held + plan.decodes_held + bytes <= plan.settings.budget;
}

// A decode in flight holds at least a byte, so that *held says whether it is in flight.
bool begin_decode(Plan& plan, uint32_t thread, uint64_t bytes, uint64_t* held) {
    bytes = std::max<uint64_t>(bytes, 1);
    if (plan.frames_held + plan.decodes_held + bytes > plan.settings.budget) {
        plan.alone = true;  // decode_fits let it in because nothing else decodes
        ++plan.stats.alone;
    }
    ++plan.decoding;
    plan.decodes_held += bytes;
    *held = bytes;
    plan.stats.most_decoding = std::max(plan.stats.most_decoding, plan.decoding);
    note_held(plan);
    uint64_t& largest = plan.largest_decode[thread];
    if (bytes > largest) {
        plan.kept += bytes - largest;
        largest = bytes;
    }
    bool hand_back = !plan.handed_back && plan.kept > plan.settings.budget;
    plan.handed_back = plan.handed_back || hand_back;
    return hand_back;
}

void end_decode(Plan& plan, uint64_t* held) {
    if (*held == 0) {
        return;  // none in flight
    }
    plan.decodes_held -= std::min(*held, plan.decodes_held);
    *held = 0;
    --plan.decoding;
    if (plan.decoding == 0) {
        plan.alone = false;
    }
    plan.work.notify_all();
    plan.progress.notify_all();
}

// The window takes at most a quarter of the budget, but always the next picture when it
// holds none: the rest is for the decodes.
bool reserve_frame(Plan& plan, Picture& picture) {
    uint64_t bytes = plan.settings.frame_bytes;
    if (plan.frames_held != 0 && plan.frames_held + bytes > plan.settings.budget / 4) {
        return false;
    }
    plan.frames_held += bytes;
    plan.frame_held(picture) = bytes;
    note_held(plan);
    return true;
}

void free_picture(Plan& plan, Picture& picture) {
    end_decode(plan, &plan.decode_held(picture));
    uint64_t& frame = plan.frame_held(picture);
    plan.frames_held -= std::min(frame, plan.frames_held);
    frame = 0;
    picture.picture.release();
    picture.file.reset();
    plan.events(picture).clear();
    plan.events(picture).shrink_to_fit();
    plan.work.notify_all();
}

bool worker_has(const Plan& plan, const Picture& picture) {
    Stage stage = plan.stage(picture);
    return stage == Stage::QUERYING || stage == Stage::DECODING || stage == Stage::FINISHED;
}

void drop_picture(Plan& plan, Picture& picture) {
    switch (plan.stage(picture)) {
        case Stage::NOT_OPENED:
        case Stage::QUEUED:
        case Stage::QUERIED:
            picture.stop = true;
            free_picture(plan, picture);
            plan.set_stage(picture, Stage::RELEASED);
            break;
        case Stage::QUERYING:
        case Stage::DECODING:
            picture.stop = true;
            plan.set_stage(picture, Stage::DROPPED);  // the worker frees it when it stops
            break;
        case Stage::FINISHED:
            free_picture(plan, picture);
            plan.set_stage(picture, Stage::RELEASED);
            break;
        case Stage::DROPPED:
        case Stage::RELEASED:
            break;
    }
}

void count_waiting(Plan& plan) {
    uint32_t waiting = 0;
    for (size_t i = plan.current + 1; i < plan.pictures.size(); ++i) {
        Stage stage = plan.stage(*plan.pictures[i]);
        if (stage == Stage::NOT_OPENED) {
            break;  // files are opened in order
        }
        waiting += stage == Stage::FINISHED ? 1 : 0;
    }
    plan.stats.most_waiting = std::max(plan.stats.most_waiting, waiting);
}

}  // namespace pxr::read_ahead
