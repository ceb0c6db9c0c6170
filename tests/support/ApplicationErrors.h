#pragma once

#include "support/ScriptedMessages.h"

namespace paydesk::test {

// The default error box of the program's application object that the
// widget tests run under: an error that escaped an event handler lands here.
ScriptedMessages& applicationErrors();

} // namespace paydesk::test
