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
    if (nRetour != 0 && errno == EWOULDBLOCK) {
        close(fd);
        errno = EWOULDBLOCK;
        return false;
    }
    // A file system that keeps no such locks (some network ones) does not
    // stop the installation: it goes on unlocked, as it would without them.
    m_fd = fd;
    return true;
}
