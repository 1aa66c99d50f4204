#include "foundation/programfilelock.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/appservices.h"
#include "platform/profilelock.h"
#include "platform/prompts.h"

bool LockProgramFile(
    const QString &path, const QString &what, std::shared_ptr<const ProfileLock> &lock)
{
    ProfileLock::Taken taken = ProfileLock::Take(path);
    if (taken.outcome != ProfileLock::Outcome::HeldElsewhere) {
        lock = std::move(taken.lock);
        return true;
    }
    // The program ends once this is read, or unread after a while: a start from a script
    // must not wait on nobody.
    using namespace std::chrono_literals;
    Prompts::Current().Notice(ApplicationFileName() + QStringLiteral(" is already running with ")
            + what + QStringLiteral("\n\n")
            + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())
            + QStringLiteral("\n\nOnly one program at a time can use it. Please go on in the one "
                             "that is running; nothing has been changed.\n\nThe application will "
                             "quit now."),
        6s);
    Prompts::Current().Quit(1);
    return false;
}
