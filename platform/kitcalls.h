#pragma once

// Calls into a support kit that is not part of the system. Nothing relies on what they do.
void CrashUglyTolva();
