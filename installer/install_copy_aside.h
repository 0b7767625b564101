#pragma once

// An earlier file kept aside by a copy, where its file system gives no file
// a second name (no hard links: vfat, for one). The copy is made whole
// before the installation renames anything, so that renaming it back onto
// the file's name puts back what was there: the same bytes, owner, group,
// mode (set-id bits too), extended attributes (an ACL among them) and
// times. A symbolic link is copied as a link to the same target, with its
// owner and times. Anything else (a device, a FIFO) is not copied.

// Whether a failed link(2) with this errno says the file system cannot give
// a file a second name (rather than that this file may not have one).
bool bSansLienPhysique(int nErrno);

// Whether the file (not followed when a link) is marked immutable or
// append-only: such a file could not be replaced either, copy or not.
bool bFichierProtege(int fdRepertoire, const char* pszNom);

// Copies pszNom of the directory to the new name pszCopie there, flushed
// to the disk. 0, or the errno of the failure with no copy left behind
// (ENOENT: there is no earlier file; EOPNOTSUPP: one that is not copied).
int nCopieAPart(int fdRepertoire, const char* pszNom, const char* pszCopie);
