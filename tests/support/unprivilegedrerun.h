#pragma once

namespace testsupport {

// File permissions stop no write of root. A test of what they stop begins with
//
//     if (testsupport::RerunUnprivilegedWhenRoot())
//         return;
//
// As root, this runs the current test case again in a child process as the user nobody and
// makes the child's result the test's result: it then gives true and the caller returns.
// As any other user it gives false and the test goes on. The child runs from a NobodyStage.
bool RerunUnprivilegedWhenRoot();

} // namespace testsupport
