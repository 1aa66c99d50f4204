#pragma once

#include <memory>

#include <QString>

class ProfileLock;

// Takes the lock by which one program at a time uses a file that it keeps for its user
// (ProfileLock), `what` naming the file for the user ("the link database"). When another
// program holds it, that is told with the file's path, the program is asked to quit with a
// failure code, and this answers false. A lock that cannot be had at all (no lock file can be
// made) stops nothing: this answers true and `lock` stays empty.
bool LockProgramFile(
    const QString &path, const QString &what, std::shared_ptr<const ProfileLock> &lock);
