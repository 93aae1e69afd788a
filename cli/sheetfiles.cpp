// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads one regular file of at most limit bytes, checking type and size on the open descriptor so
// that the file checked is the file read; on failure Bytes stays unset and Status tells what is
// known.
TSheetFile TSheetFiles::Read(const std::string& path, std::size_t limit)
{
    TSheetFile out;
    // O_NONBLOCK lets the open of a FIFO without a writer return at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return out;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode) || std::size_t(st.st_size) > limit) {
        ::close(fd);
        out.Status = S_ISREG(st.st_mode) ? TSheetFileStatus::TooLarge : TSheetFileStatus::NotRegular;
        return out;
    }
    // One byte past the limit tells a file that grew after the check.
    std::string data(limit + 1, '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        // A signal interrupted the call before any byte came, so it is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return out;
        }
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (done > limit) {
        out.Status = TSheetFileStatus::TooLarge;
        return out;
    }
    // Drops the unused tail, including the extra byte.
    data.resize(done);
    out.Status = TSheetFileStatus::Read;
    out.Bytes = std::move(data);
    return out;
}
