#pragma once

#include <functional>
#include <memory>

class Startup;

// The program's life around its start-up sequence: the Qt application, the download
// machinery and the prompts for as long as the application object lives, and the end of it
// all, however the event loop ended (the last window, Quit, a signal, a failure that nothing
// handled). Gives the exit code of the process. main catches the quit signals before it
// (QuitSignals::Catch), so that one during start-up ends the program the same way.
int RunProgram(int argc, char **argv, const std::function<std::unique_ptr<Startup>()> &makeStartup);
