#include "pxr/print/printer_failure.h"

namespace pxr {

namespace {

// "(status 1)", "(signal 9)", or nothing when the command's end is not known.
std::string command_outcome(const PrinterFault& fault) {
    if (fault.signal != 0) {
        return " (signal " + std::to_string(fault.signal) + ")";
    }
    if (fault.exit_status >= 0) {
        return " (status " + std::to_string(fault.exit_status) + ")";
    }
    return "";
}

// The command of a "|command" destination.
std::string command_text(const std::string& destination) {
    return !destination.empty() && destination[0] == '|' ? destination.substr(1) : destination;
}

std::string with_reason(const std::string& text, const std::string& reason) {
    return reason.empty() ? text : text + ": " + reason;
}

std::string what_went_wrong(const PrinterFault& fault) {
    const std::string& where = fault.destination;
    switch (fault.kind) {
        case PRINTER_FAULT_OPEN:
            if (!where.empty() && where[0] == '|') {
                return with_reason("can't start " + command_text(where), fault.reason);
            }
            return with_reason("can't open " + where, fault.reason);
        case PRINTER_FAULT_NO_READER:
            return "nothing reads " + where;
        case PRINTER_FAULT_COMMAND_ENDED:
            return "print command ended early" + command_outcome(fault) + ": " +
                   command_text(where);
        case PRINTER_FAULT_FULL:
            return with_reason("no room for " + where, fault.reason);
        case PRINTER_FAULT_COMMAND_FAILED:
            return "print command failed" + command_outcome(fault) + ": " + command_text(where);
        default:
            return with_reason("can't write " + where, fault.reason);
    }
}

}  // namespace

std::string describe_printer_fault(uint16_t port, const PrinterFault& fault) {
    return "Printer error on LPT" + std::to_string(port + 1) + ": " + what_went_wrong(fault);
}

}  // namespace pxr
