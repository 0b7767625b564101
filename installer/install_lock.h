#pragma once

// One installation at a time per runtime directory. The lock is a whole-file
// advisory lock (flock) on the directory itself, through a descriptor of its
// own: two runs that reach the directory by any path meet on its one inode,
// nothing is written in the directory for it, and the system drops it when
// the run ends, however it ends (a killed run leaves no lock behind). A
// second run does not wait: it is refused, and told why. A directory that
// cannot be locked at all (a file system that keeps no such locks, as some
// network ones) is refused too: unlocked, a second run could remove the
// first one's files mid-run and mix their versions.
class CVerrouRepertoire
{
public:
    CVerrouRepertoire() = default;
    // Releases the lock.
    ~CVerrouRepertoire();
    CVerrouRepertoire(const CVerrouRepertoire&) = delete;
    CVerrouRepertoire& operator=(const CVerrouRepertoire&) = delete;

    // Takes the lock of the directory fdRepertoire (any descriptor of it,
    // O_PATH too) without waiting. False with errno set: EWOULDBLOCK when
    // another run holds it, any other value when it cannot be taken.
    bool bPrend(int fdRepertoire);

private:
    int m_fd = -1;
};
