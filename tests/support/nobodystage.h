#pragma once

#include <QStringList>
#include <QTemporaryDir>

class QProcess;

namespace testsupport {

// What a process needs to run as the user nobody when the tests run as root: a folder in
// /tmp, which every user reaches, holding copies of the programs that nobody could not reach
// where they are (a build folder under /root, say), and a temporary folder of nobody's own.
class NobodyStage final
{
    Q_DISABLE_COPY_MOVE(NobodyStage)

public:
    // The exit code of a process that could not become nobody.
    static constexpr int cannotBecomeNobody = 97;

    NobodyStage();

    // False, with the reason in a failed expectation, when the folders could not be made.
    bool IsValid() const { return myValid; }
    // The program as nobody runs it: itself when nobody reaches it, otherwise a copy in the
    // stage beside copies of the files that it loads from its own folder.
    QString Reachable(const QString &program, const QStringList &besides = {});
    // Makes the process run as nobody, with its temporary files and its home in the stage and
    // its sanitizer's suppressions read from a copy there.
    void Prepare(QProcess &process);

private:
    QString copyIntoStage(const QString &file);
    QString sanitizerOptions();

    QTemporaryDir myFolder;
    QString myTemp;
    bool myValid = false;
};

} // namespace testsupport
