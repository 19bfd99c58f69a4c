// The user-interface port: what the shell implements with Qt and tests with
// rqm::ScriptedUserInterface (host/services/ScriptedUserInterface.h). The interface itself is
// declared in host/forms, the lowest layer that needs a person; include this header.
#pragma once

#include "host/forms/UserInterfacePort.h"
