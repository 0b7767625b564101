/*
 * Takes the directory lock by opening the directory anew for reading and holding flock on that
 * descriptor in m_fd until the destructor closes it.
 */
#include "installer/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

CVerrouRepertoire::~CVerrouRepertoire()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool CVerrouRepertoire::bPrend(int fdRepertoire)
{
    // Once held, a second call succeeds without locking again.
    if (m_fd >= 0)
        return true;
    // flock needs a descriptor opened for reading.
    const int fd = openat(fdRepertoire, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int nRetour;
    do
        nRetour = flock(fd, LOCK_EX | LOCK_NB);
    while (nRetour != 0 && errno == EINTR);
    if (nRetour != 0) {
        // Kept across close, which may change errno.
        const int nErr = errno;
        close(fd);
        errno = nErr;
        return false;
    }
    m_fd = fd;
    return true;
}
