#pragma once

#include <QFuture>

// ThreadSanitizer sees nothing inside Qt, which is not built for it: neither the locks of its
// event queues and thread pools nor the reference counts of its futures. Where the program
// hands something from one thread to another through Qt, it tells the sanitizer with these,
// so that every other race is still reported. Without ThreadSanitizer they do nothing.
class ThreadHandOff final
{
public:
    // What this thread has done so far comes before whatever a thread does after it has
    // called Take with the same token.
    static void Give(const void *token);
    static void Take(const void *token);

    // While one lives, the sanitizer does not see what this thread reads and writes, nor
    // what it allocates: for a step that Qt alone orders against another thread, such as
    // posting a call that another thread runs and deletes, or letting go of a promise whose
    // future another thread may have read and let go of first.
    class Unseen final
    {
    public:
        Unseen();
        ~Unseen();
        Unseen(const Unseen &) = delete;
        Unseen &operator=(const Unseen &) = delete;
    };

    // Lets go of a future whose result a pool thread wrote: only Qt's count of the future's
    // owners, which the sanitizer cannot see, orders that write before its release here.
    template <typename T> static void LetGo(QFuture<T> &future)
    {
        const Unseen unseen;
        future = QFuture<T>();
    }

    ThreadHandOff() = delete;
};
