#pragma once

// An earlier file kept aside by a copy, where its file system gives no file
// a second name (no hard links: vfat, for one). The copy is made whole
// before the installation renames anything, so that renaming it back onto
// the file's name puts back what was there: the same bytes, owner, group,
// mode (set-id bits too), extended attributes (an ACL among them, or none
// where the file had none, whatever the directory gives a new file) and
// times, and the inode flags an owner sets on a file (nodump, noatime, sync
// and the like; not immutable or append-only, which would stop the rename
// back, and which a file to be replaced never has). A symbolic link is
// copied as a link to the same target, with its owner and times. Anything
// else (a device, a FIFO) is not copied.
//
// The copy is made under a temporary name (install_hidden_names.h) and
// takes the name it is kept under only once it is whole, flushed and
// carries all of the above: a run that dies on the way leaves a temporary
// file, which the next run removes, never a piece it could take for the
// only copy of an earlier file.

// Whether a failed link(2) with this errno says the file system cannot give
// a file a second name (rather than that this file may not have one).
bool bSansLienPhysique(int nErrno);

// Whether the file (not followed when a link) is marked immutable or
// append-only: such a file could not be replaced either, copy or not.
bool bFichierProtege(int fdRepertoire, const char* pszNom);

// The steps of a copy, in their order, for a test seam to stop or fail the
// run at.
enum eEtapeCopie : int
{
    ETAPE_COPIE_CREATION,     // the copy is about to be made, empty
    ETAPE_COPIE_MARQUES,      // its inode flags
    ETAPE_COPIE_OCTETS,       // its first block of bytes is written
    ETAPE_COPIE_PROPRIETAIRE,
    ETAPE_COPIE_MODE,
    ETAPE_COPIE_ATTRIBUTS,    // its extended attributes
    ETAPE_COPIE_TEMPS,
    ETAPE_COPIE_DISQUE,       // flushed to the disk
    ETAPE_COPIE_NOM,          // given its name
};
struct stEtapesCopie
{
    // Called at each step before its call (the bytes: once the first block
    // is written); an errno value it returns fails that step as the system
    // would have. Null: none.
    int (*pfn)(void* pContexte, eEtapeCopie eEtape) = nullptr;
    void* pContexte = nullptr;
};

// Copies pszNom of the directory to the new name pszCopie there, flushed
// to the disk. 0, or the errno of the failure with no copy left behind
// (ENOENT: there is no earlier file; EOPNOTSUPP: one that is not copied;
// EEXIST: pszCopie is taken).
int nCopieAPart(int fdRepertoire, const char* pszNom, const char* pszCopie,
                const stEtapesCopie& etapes = stEtapesCopie());
