#pragma once

// The files of one installation written aside, then put in place together.
// Each new file is written whole under a temporary name in its own final
// directory (the same file system, so that a rename puts it in place); only
// once every file is written are they renamed onto their final names, one
// after the other. Until then nothing the target directory held is changed:
// abandoned (a damaged entry, a full disk, a stop signal), the temporary
// files and the sub-directories this installation created are removed, and
// the directory is left as it was. Sub-directories are opened below the
// target without following links, each once, and stay open for the
// object's life.
//
// Before the first rename every file the installation replaces gets a second
// (temporary) name beside it: one that cannot (an immutable file, a file
// mounted over) stops the work with nothing renamed. A rename that fails
// part-way renames those second names back onto the files already replaced
// and removes the new files that had no earlier one, so that the directory
// is again as it was; only when that fails too is the installation left
// partial, and the caller is told which files are new and which are not.
// A directory marked immutable or append-only, where a temporary file could
// be neither renamed nor removed, is refused before anything is written in
// it. The caller holds the directory's lock (install_lock.h) for the
// object's life: every temporary name met in a directory when it is first
// used was left by a run that died, and is removed.
#include <map>
#include <set>
#include <string>
#include <vector>

class CFichiersEnAttente
{
public:
    // fdCible: the target directory, not owned, open for the object's life.
    explicit CFichiersEnAttente(int fdCible);
    // Abandons whatever was not put in place.
    ~CFichiersEnAttente();
    CFichiersEnAttente(const CFichiersEnAttente&) = delete;
    CFichiersEnAttente& operator=(const CFichiersEnAttente&) = delete;

    // The directory of the first nComposants components below the target,
    // each opened without following a link, or created (exactly 0755 and
    // removed again on abandon) when missing; the target itself for none.
    // -1 with errno set, and in *pnEchec the number of components that reach
    // the one that failed; *pbProtege tells a directory refused for being
    // immutable or append-only (errno EPERM).
    int fdRepertoire(const std::vector<std::string>& aComposants, size_t nComposants, size_t* pnEchec,
                     bool* pbProtege);
    // A new private (0600) temporary file of a random name in that
    // directory, open for writing: its descriptor and its name in sTemp, or
    // -1 with errno set.
    static int fdCreeTemporaire(int fdRepertoire, std::string& sTemp);
    // A temporary file written whole, to be renamed onto sNom of the same
    // directory; sCible names the final path in the messages.
    void Ajoute(int fdRepertoire, const std::string& sTemp, const std::string& sNom, const std::wstring& sCible);

    enum eMiseEnPlace
    {
        MISE_EN_PLACE_FAITE,
        // An earlier file could not be kept aside: nothing was renamed.
        MISE_EN_PLACE_REFUSEE,
        // A rename failed; every earlier file is back: nothing is installed.
        MISE_EN_PLACE_ANNULEE,
        // A rename failed, and so did putting an earlier file back.
        MISE_EN_PLACE_PARTIELLE,
    };
    struct stEchec
    {
        // The file that could not be kept aside or put in place.
        std::wstring sCible;
        int nErrno = 0;
        // Partial: the first file that could not be put back.
        std::wstring sCibleRemise;
        int nErrnoRemise = 0;
        // Partial: the final paths now holding the new files, and the
        // others (each as it was before the run, or absent as it was).
        std::vector<std::wstring> aNouveaux, aAnciens;
    };
    // Keeps every earlier file aside, then renames every file in the order
    // given; every temporary name is gone afterwards, whatever happened
    // (but for one the system refuses to remove).
    eMiseEnPlace eMetEnPlace(stEchec& echec);
    // Removes the temporary files not put in place, then the directories
    // created, deepest first (one that is not empty stays).
    void Abandonne();

    // Test seam: called before each rename, with the final path and whether
    // the rename puts an earlier file back (also before removing a new file
    // that had none); an errno value it returns fails that step as the
    // system would have.
    void SetAuRenommage(int (*pfn)(void*, const wchar_t*, bool), void* pContexte)
    {
        m_pfnAuRenommage = pfn;
        m_pContexte = pContexte;
    }

private:
    struct stFichier
    {
        int fdRepertoire;
        std::string sTemp, sNom;
        std::wstring sCible;
        // The earlier file's second name during the renames; empty when
        // there was none.
        std::string sAncien;
    };
    struct stCree
    {
        int fdParent;
        std::string sNom;
    };

    // 0 after giving f's earlier file (when there is one) a second name, or
    // the errno of the failure.
    static int _nGardeAncien(stFichier& f);
    // Puts back the earlier files of the first nEnPlace files, last first;
    // false after filling echec's partial part when one could not be.
    bool _bRemetAnciens(size_t nEnPlace, stEchec& echec);
    // The seam's errno for that step, or 0.
    int _nFauteInjectee(const std::wstring& sCible, bool bRemise) const;

    int m_fdCible;
    // Relative path of each directory opened ("a/b"), with its descriptor.
    std::map<std::string, int> m_repertoires;
    std::vector<stCree> m_aCrees;
    std::vector<stFichier> m_aFichiers;
    // The directories (relative paths, "" for the target) found neither
    // immutable nor append-only.
    std::set<std::string> m_verifies;
    bool m_bCibleVue = false;
    int (*m_pfnAuRenommage)(void*, const wchar_t*, bool) = nullptr;
    void* m_pContexte = nullptr;
};
