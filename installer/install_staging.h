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
// (hidden) name beside it: a hard link, or where the file system has none a
// copy (install_copy_aside.h); one that cannot be kept aside (an immutable
// file or directory, a file mounted over, a copy that fails) stops the work
// with nothing renamed, and the caller is told why (a link refused for a
// mark of the file or its directory is never taken for a file system
// without hard links). A rename that fails part-way renames those second
// names back onto the files already replaced and removes the new files that
// had no earlier one, so that the directory is again as it was; only when that
// fails too is the installation left partial, and the caller is told which
// files are new and which are not. An earlier file that could not be put
// back is never removed: it is kept under a visible name beside its own
// (install_hidden_names.h), or where even that rename fails under its
// hidden name, and the caller is told which.
// A directory marked immutable or append-only, where a temporary file could
// be neither renamed nor removed, is refused before anything is written in
// it. The caller holds the directory's lock (install_lock.h) for the
// object's life: every hidden name met in a directory when it is first
// opened was left by a run that died or failed (RetireRestes).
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

    // What runs that died or failed left in the target and in the existing
    // directories of the first nComposants components below it, each
    // opened once without following a link (one missing or refused is left
    // for fdRepertoire): temporary files, and earlier files kept aside whose
    // content another name still holds, are removed; an earlier file kept
    // aside that no other name holds is the only copy of what was there,
    // and is renamed to a visible name beside it (aConserves tells which).
    // The caller calls it before it counts the free space, which the
    // removed files took.
    void RetireRestes(const std::vector<std::string>& aComposants, size_t nComposants);
    struct stConserve
    {
        // Paths below the target: the hidden name found, and the visible
        // name it now has (empty when it could not be renamed: it stays).
        std::string sCache, sVisible;
    };
    const std::vector<stConserve>& aConserves() const { return m_aConserves; }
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
    enum eCauseRefus
    {
        // nErrno says it.
        REFUS_SYSTEME,
        // The file is marked immutable or append-only.
        REFUS_FICHIER_PROTEGE,
        // So is its directory (marked while the run went on).
        REFUS_REPERTOIRE_PROTEGE,
        // The file system gives no file a second name, and the copy made
        // instead failed with nErrno.
        REFUS_COPIE_SANS_LIEN,
        // The file has as many names as its file system keeps, and the copy
        // made instead failed with nErrno.
        REFUS_COPIE_TROP_DE_LIENS,
    };
    struct stNouveau
    {
        // The final path, now holding the new file.
        std::wstring sCible;
        // The path of the earlier file's content when there was one: a
        // visible name beside it, or when that could not be given, its
        // hidden name (bCache).
        std::wstring sAncien;
        bool bCache = false;
    };
    struct stEchec
    {
        // The file that could not be kept aside or put in place.
        std::wstring sCible;
        int nErrno = 0;
        // Refused: why the earlier file could not be kept aside.
        eCauseRefus eCause = REFUS_SYSTEME;
        // Partial: the first file that could not be put back.
        std::wstring sCibleRemise;
        int nErrnoRemise = 0;
        // Partial: the files now new, and the others (each as it was
        // before the run, or absent as it was).
        std::vector<stNouveau> aNouveaux;
        std::vector<std::wstring> aAnciens;
    };
    // Keeps every earlier file aside, then renames every file in the order
    // given; every temporary name is gone afterwards, whatever happened
    // (but for one the system refuses to remove, and an earlier file that
    // could not be put back and keeps its hidden name: stNouveau says).
    eMiseEnPlace eMetEnPlace(stEchec& echec);
    // Removes the temporary files not put in place, then the directories
    // created, deepest first (one that is not empty stays).
    void Abandonne();

    // Test seam: called before each rename, with the final path and whether
    // the rename puts an earlier file back (also before removing a new file
    // that had none, and before giving an earlier file that could not be
    // put back its visible name, with that name); an errno value it returns
    // fails that step as the system would have.
    void SetAuRenommage(int (*pfn)(void*, const wchar_t*, bool), void* pContexte)
    {
        m_pfnAuRenommage = pfn;
        m_pContexte = pContexte;
    }
    // Test seam: called at each step of a copy that keeps an earlier file
    // aside (install_copy_aside.h), with the final path and the step
    // (eEtapeCopie); an errno value it returns fails that step.
    void SetAEtapeCopie(int (*pfn)(void*, const wchar_t*, int), void* pContexte)
    {
        m_pfnEtapeCopie = pfn;
        m_pContexteCopie = pContexte;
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
    // the errno of the failure and in *peCause what it means.
    int _nGardeAncien(stFichier& f, eCauseRefus* peCause) const;
    // Puts back the earlier files of the first nEnPlace files, last first;
    // false after filling echec's partial part when one could not be.
    bool _bRemetAnciens(size_t nEnPlace, stEchec& echec);
    // The directory of the first nComposants components, opened (created
    // when bCreer) as fdRepertoire says; each directory found is rid of
    // what earlier runs left when first opened.
    int _fdOuvre(const std::vector<std::string>& aComposants, size_t nComposants, bool bCreer, size_t* pnEchec,
                 bool* pbProtege);
    // Removes or keeps what earlier runs left in the directory at sChemin
    // below the target.
    void _RetireRestes(int fdRepertoire, const std::string& sChemin);
    // Gives the earlier file kept aside as sCache a free visible name
    // beside it; that name, or "" with errno set. psRepertoire: the
    // directory's path with its final slash, to ask the seam by.
    std::string _sRendVisible(int fdRepertoire, const std::string& sCache, const std::wstring* psRepertoire) const;
    // The seam's errno for that step, or 0.
    int _nFauteInjectee(const std::wstring& sCible, bool bRemise) const;

    int m_fdCible;
    // Relative path of each directory opened ("a/b"), with its descriptor.
    std::map<std::string, int> m_repertoires;
    std::vector<stCree> m_aCrees;
    std::vector<stFichier> m_aFichiers;
    std::vector<stConserve> m_aConserves;
    // The directories (relative paths, "" for the target) found neither
    // immutable nor append-only.
    std::set<std::string> m_verifies;
    bool m_bCibleVue = false;
    int (*m_pfnAuRenommage)(void*, const wchar_t*, bool) = nullptr;
    void* m_pContexte = nullptr;
    int (*m_pfnEtapeCopie)(void*, const wchar_t*, int) = nullptr;
    void* m_pContexteCopie = nullptr;
};
