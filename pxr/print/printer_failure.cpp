#include "pxr/print/printer_failure.h"

namespace pxr {

namespace {

// The status row shows 79 characters from column 1.
constexpr size_t STATUS_ROW_WIDTH = 79;
const std::string CUT_MARK = "...";

// " (status 1)", " (signal 9)", or nothing when the command's end is not known.
std::string command_outcome(const PrinterFault& fault) {
    if (fault.signal != 0) {
        return " (signal " + std::to_string(fault.signal) + ")";
    }
    if (fault.exit_status >= 0) {
        return " (status " + std::to_string(fault.exit_status) + ")";
    }
    return "";
}

std::string in_parentheses(const std::string& reason) {
    return reason.empty() ? "" : " (" + reason + ")";
}

bool is_command(const std::string& destination) {
    return !destination.empty() && destination[0] == '|';
}

// What went wrong, before the destination's name.
std::string what_went_wrong(const PrinterFault& fault) {
    switch (fault.kind) {
        case PRINTER_FAULT_OPEN:
            return is_command(fault.destination)
                       ? " command can't start" + in_parentheses(fault.reason)
                       : " can't be opened" + in_parentheses(fault.reason);
        case PRINTER_FAULT_NO_READER:
            return " has no reader";
        case PRINTER_FAULT_COMMAND_ENDED:
            return " command ended early" + command_outcome(fault);
        case PRINTER_FAULT_FULL:
            return " out of room" + in_parentheses(fault.reason);
        case PRINTER_FAULT_COMMAND_FAILED:
            return " command failed" + command_outcome(fault);
        default:
            return " write error" + in_parentheses(fault.reason);
    }
}

// A destination as the status row shows it: a command without its bar, cut at its front
// (behind "...") to at most `room` characters.
std::string shown_destination(const std::string& destination, size_t room) {
    std::string shown = is_command(destination) ? destination.substr(1) : destination;
    if (shown.size() <= room) {
        return shown;
    }
    if (room <= CUT_MARK.size()) {
        return "";
    }
    return CUT_MARK + shown.substr(shown.size() - (room - CUT_MARK.size()));
}

}  // namespace

std::string with_destination(const std::string& head, const std::string& destination) {
    size_t room = head.size() < STATUS_ROW_WIDTH ? STATUS_ROW_WIDTH - head.size() : 0;
    return head + shown_destination(destination, room);
}

std::string describe_printer_fault(uint16_t port, const PrinterFault& fault) {
    return with_destination("Printer LPT" + std::to_string(port + 1) + what_went_wrong(fault) +
                                (fault.cut_back ? ", run not kept: " : ": "),
                            fault.destination);
}

}  // namespace pxr
