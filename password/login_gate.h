#pragma once

#include <functional>
#include <string>

#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// Runs the login dialog once and gives the text typed into it, however it was closed.
using AskForPassword = std::function<std::string()>;

// The login at start-up, with the working directory already the program folder. True
// when the program may go on: no password is set, or it was typed within five
// attempts. False after the user gave up or failed five times; the program then ends.
// A password found in the plain layout is rewritten hashed once it has been typed.
bool PassLoginGate(FileAccess& files, UserInterface& ui, const AskForPassword& askForPassword);

}  // namespace folvane
