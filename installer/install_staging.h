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
#include <map>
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
    // removed again on abandon) when missing. -1 with errno set, and in
    // *pnEchec the number of components that reach the one that failed.
    int fdRepertoire(const std::vector<std::string>& aComposants, size_t nComposants, size_t* pnEchec);
    // A new private (0600) temporary file of a random name in that
    // directory, open for writing: its descriptor and its name in sTemp, or
    // -1 with errno set.
    static int fdCreeTemporaire(int fdRepertoire, std::string& sTemp);
    // A temporary file written whole, to be renamed onto sNom of the same
    // directory; sCible names the final path in the messages.
    void Ajoute(int fdRepertoire, const std::string& sTemp, const std::string& sNom, const std::wstring& sCible);
    // Renames every file in the order given. False at the first that fails,
    // errno set and its final path in *ppsCible: the files before it are in
    // place, the others abandoned.
    bool bMetEnPlace(const std::wstring** ppsCible);
    // Removes the temporary files not put in place, then the directories
    // created, deepest first (one that is not empty stays).
    void Abandonne();

private:
    struct stFichier
    {
        int fdRepertoire;
        std::string sTemp, sNom;
        std::wstring sCible;
    };
    struct stCree
    {
        int fdParent;
        std::string sNom;
    };

    int m_fdCible;
    // Relative path of each directory opened ("a/b"), with its descriptor.
    std::map<std::string, int> m_repertoires;
    std::vector<stCree> m_aCrees;
    std::vector<stFichier> m_aFichiers;
    size_t m_nEnPlace = 0;
};
