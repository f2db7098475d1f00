// Environment, program execution, speaker, delays, standard output and the keyboard break
// on the host.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace pxr {

class HostSystem : public System {
  public:
    HostSystem();
    bool get_env(const char* name, std::string* value) override;
    uint64_t available_memory() override;
    uint32_t processor_count() override;     // host_processors.cpp
    uint64_t physical_memory() override;     // host_memory_size.cpp
    uint64_t resident_memory() override;     // host_memory_size.cpp
    void hand_back_freed_memory() override;  // host_memory_size.cpp
    bool run_program(const char* path, std::string* failure_reason) override;
    void sound(uint16_t hertz) override;
    void nosound() override;
    void delay_ms(uint32_t ms) override;
    void write_stdout(const char* bytes, size_t count) override;
    void write_stderr(const char* bytes, size_t count) override;
    uint32_t process_id() override;
    // host_program_copy.cpp
    bool make_program_copy(const std::string& from, const std::string& to,
                           const std::string& link_name, std::string* reason) override;
    void set_break_handler(std::function<bool()> handler) override;
    void catch_break_as_stop() override;
    bool standard_output_is_terminal() override;
    void show_progress_line(const std::string& text) override;
    void catch_stop_signals() override;
    bool stop_requested() override;
    int stop_exit_status() override;
    [[noreturn]] void exit_program(int status) override;

    // Delivers a keyboard break (Ctrl-C): the handler decides; no handler or false ends the
    // program with status 0.
    void raise_break();
    // The user asks to leave (Esc or Ctrl-C where the screen cannot be shown): a stop with
    // status 0 when stop signals are caught, so that the work ends cleanly; otherwise the
    // program ends now with status 0.
    void request_quit();

    // Called before every pause (the terminal presents its page, so that what was drawn
    // before a wait is seen during it); null to remove.
    void set_wait_hook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

    // Gives the host folder in which run_program starts programs (the current directory of
    // the current DOS drive); null or an empty answer keeps the process's own.
    void set_working_directory_source(std::function<std::string()> source) {
        working_directory_ = std::move(source);
    }

  private:
    bool catching_stops_ = false;
    std::function<void()> wait_hook_;
    std::function<std::string()> working_directory_;
};

}  // namespace pxr
