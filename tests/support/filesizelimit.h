#pragma once

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <QtGlobal>

#include "platform/filesizelimit.h"

namespace testsupport {

// A file size limit for as long as the object lives, which makes every write past it fail
// (EFBIG), as a full disk does, for root as well; the program lets such writes fail rather
// than end it, as its start-up does.
class FileSizeLimit final
{
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        LetWritesFailAtTheFileSizeLimit();
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &myPrevious), 0);
        rlimit small = myPrevious;
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() { EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &myPrevious), 0); }

private:
    rlimit myPrevious {};
};

} // namespace testsupport
