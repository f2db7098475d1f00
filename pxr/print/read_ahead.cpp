// The plan of a read-ahead: its files, its workers and its memory budget.
#include "pxr/print/read_ahead.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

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
constexpr uint64_t BUDGET_UNKNOWN_HOST = 1ull << 30;

Settings settings_for(const PrintRun& run, uint32_t threads) {
    Settings s;
    s.frame_width = run.page.frame_width;
    s.frame_height = run.page.frame_height;
    s.fit = run.settings.fit_to_frame == 1;
    s.halftone = run.settings.dither_method == DITHER_HALFTONE;
    s.rule = shape_rule(run);
    s.threads = threads;
    uint64_t available = platform().system->available_memory();
    s.budget = available != 0 ? available / 2 : BUDGET_UNKNOWN_HOST;
    return s;
}

// The module that the file's turn will load, copied once per format for the plan.
std::shared_ptr<const ModuleCopy> module_for(Plan& plan, const char* name) {
    int format = find_format_index(name);
    if (format < 0) {
        return nullptr;
    }
    if (!plan.module_copied[format]) {
        plan.module_copied[format] = true;
        std::vector<uint8_t> image;
        auto copy = std::make_shared<ModuleCopy>();
        if (copy_format_module(name, &image)) {
            const BuiltinModule* code =
                resolve_copied_module(image.data(), static_cast<uint32_t>(image.size()), 1);
            copy->decode = code != nullptr ? code->decode : nullptr;
        }
        if (copy->decode != nullptr) {
            plan.modules[format] = copy;
        }
    }
    return plan.modules[format];
}

// Opens the files up to `threads` beyond the one printing and hands them to the workers.
void open_ahead(Plan& plan) {
    uint32_t limit = plan.next_turn + plan.settings.threads;
    while (plan.opened < plan.pictures.size() && plan.opened < limit) {
        Picture& p = *plan.pictures[plan.opened++];
        p.module = module_for(plan, p.name);
        if (p.module != nullptr) {
            p.file = platform().files->open_reader(p.name);
        }
        MutexLock hold(plan.lock);
        if (p.file == nullptr) {
            plan.set_stage(p, Stage::RELEASED);  // decoded in its turn
            pass_budget(plan, p);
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
            plan.workers.emplace_back(run_worker, std::ref(plan));
        } catch (const std::system_error&) {
            break;  // as many as the host would start
        }
    }
    MutexLock hold(plan.lock);
    plan.stats.workers = static_cast<uint32_t>(plan.workers.size());
}

}  // namespace

// Pictures take budget in file order: the picture at budget_turn, once the rest fits (or
// nothing else holds any). A picture that needs none passes its turn.
bool take_budget(Plan& plan, Picture& picture, uint64_t bytes, MutexLock& held) {
    while (!(plan.ending || picture.stop ||
             (plan.budget_turn == picture.index &&
              (plan.budget_used == 0 || plan.budget_used + bytes <= plan.settings.budget)))) {
        held.wait(plan.work);
    }
    if (plan.ending || picture.stop) {
        pass_budget(plan, picture);
        return false;
    }
    plan.budget_used += bytes;
    plan.budget_held(picture) += bytes;
    if (plan.budget_used > plan.stats.most_budget) {
        plan.stats.most_budget = plan.budget_used;
    }
    pass_budget(plan, picture);
    return true;
}

void pass_budget(Plan& plan, const Picture& picture) {
    plan.budget_passed[picture.index] = true;
    while (plan.budget_turn < plan.budget_passed.size() && plan.budget_passed[plan.budget_turn]) {
        ++plan.budget_turn;
    }
    plan.work.notify_all();
}

void give_back_budget(Plan& plan, Picture& picture, uint64_t bytes) {
    uint64_t& held = plan.budget_held(picture);
    bytes = bytes < held ? bytes : held;
    held -= bytes;
    plan.budget_used -= bytes;
    plan.work.notify_all();
}

void free_picture(Plan& plan, Picture& picture) {
    give_back_budget(plan, picture, plan.budget_held(picture));
    picture.picture.release();
    picture.file.reset();
    plan.events(picture).clear();
    plan.events(picture).shrink_to_fit();
}

bool worker_has(const Plan& plan, const Picture& picture) {
    Stage stage = plan.stage(picture);
    return stage == Stage::QUERYING || stage == Stage::DECODING || stage == Stage::FINISHED;
}

void drop_picture(Plan& plan, Picture& picture) {
    switch (plan.stage(picture)) {
        case Stage::NOT_OPENED:
        case Stage::QUEUED:
            picture.stop = true;
            pass_budget(plan, picture);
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
        waiting += plan.stage(*plan.pictures[i]) == Stage::FINISHED ? 1 : 0;
    }
    if (waiting > plan.stats.most_waiting) {
        plan.stats.most_waiting = waiting;
    }
}

}  // namespace read_ahead

using namespace read_ahead;

uint32_t read_ahead_threads() {
    uint32_t threads = platform().system->processor_count();
    std::string value;
    if (platform().system->get_env("PXR_THREADS", &value) && !value.empty() && value.size() <= 9 &&
        value.find_first_not_of("0123456789") == std::string::npos) {
        auto asked = static_cast<uint32_t>(std::stoul(value));
        threads = asked != 0 ? asked : threads;
    }
    return threads < 1 ? 1 : threads > MOST_THREADS ? MOST_THREADS : threads;
}

void read_ahead_begin(PrintRun& run, const FileEntry* entries, uint32_t count) {
    read_ahead_end(run);
    run.read_ahead_last = ReadAheadStats{};
    uint32_t threads = read_ahead_threads();
    auto plan = std::make_unique<Plan>();
    for (uint32_t i = 0; i < count; ++i) {
        if ((entries[i].attributes & ATTR_DIRECTORY) != 0) {
            continue;
        }
        auto p = std::make_unique<Picture>();
        p->index = static_cast<uint32_t>(plan->pictures.size());
        std::memcpy(p->name, entries[i].file_name, sizeof p->name - 1);
        plan->pictures.push_back(std::move(p));
    }
    if (threads < 2 || plan->pictures.size() < 2) {
        return;
    }
    plan->settings = settings_for(run, threads);
    plan->modules.resize(MAX_FORMATS);
    plan->module_copied.assign(MAX_FORMATS, false);
    {
        MutexLock hold(plan->lock);
        plan->stats.budget = plan->settings.budget;
        plan->budget_passed.assign(plan->pictures.size(), false);
    }
    open_ahead(*plan);
    auto workers = static_cast<uint32_t>(plan->pictures.size());
    start_workers(*plan, workers < threads - 1 ? workers : threads - 1);
    run.read_ahead = std::move(plan);
}

void read_ahead_turn(PrintRun& run, const FileEntry& entry) {
    Plan* plan = run.read_ahead.get();
    if (plan == nullptr) {
        return;
    }
    if (plan->next_turn >= plan->pictures.size() ||
        std::strncmp(plan->pictures[plan->next_turn]->name, entry.file_name,
                     sizeof entry.file_name) != 0) {
        read_ahead_end(run);  // the walk is not the one planned
        return;
    }
    {
        MutexLock hold(plan->lock);
        plan->current = plan->next_turn;
        for (uint32_t i = 0; i < plan->current; ++i) {
            drop_picture(*plan, *plan->pictures[i]);
        }
    }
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
        plan.ending = true;
        for (const auto& p : plan.pictures) {
            p->stop = true;
        }
        plan.work.notify_all();
    }
    for (std::thread& worker : plan.workers) {
        worker.join();
    }
    {
        MutexLock hold(plan.lock);
        run.read_ahead_last = plan.stats;
    }
    run.read_ahead.reset();
}

ReadAheadStats read_ahead_stats(const PrintRun& run) {
    if (run.read_ahead != nullptr) {
        MutexLock hold(run.read_ahead->lock);
        return run.read_ahead->stats;
    }
    return run.read_ahead_last;
}

}  // namespace pxr
