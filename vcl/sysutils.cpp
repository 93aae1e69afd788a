// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysutils.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens, checks and reads one file through a single descriptor, which is closed on each way out
// once open. The result starts as CannotOpen with empty Data, so a failed open or fstat returns it
// unchanged, and Data is filled only on success.
TFileContents ReadSmallFile(const QString& path, qsizetype limit)
{
    TFileContents out;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return out;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        ::close(fd);
        return out;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        out.Error = TFileReadError::NotRegular;
        return out;
    }
    if (st.st_size > limit) {
        ::close(fd);
        out.Error = TFileReadError::TooLarge;
        return out;
    }
    // With a limit of 10 the buffer holds 11 bytes: done reaching 11 means too large, 10 still
    // fits.
    QByteArray data(limit + 1, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            out.Error = TFileReadError::ReadFailed;
            return out;
        }
        if (n == 0)
            break;
        // A read may return fewer bytes than asked, so only 0 ends the file.
        done += n;
    }
    ::close(fd);
    if (done > limit) {
        out.Error = TFileReadError::TooLarge;
        return out;
    }
    data.truncate(done);
    out.Data = std::move(data);
    out.Error = TFileReadError::None;
    return out;
}
