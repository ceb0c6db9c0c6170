#pragma once

#include "PayrollSession.h"

#include <string>

namespace paydesk {

// What the program holds for the whole run, owned by the program entry and
// shared by the main window and the forms: the payroll session and the
// version text the about box shows.
struct AppContext : PayrollSession {
    using PayrollSession::PayrollSession;

    std::string shortVersion; // "3.01"
};

} // namespace paydesk
