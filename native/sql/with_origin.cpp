// The column of a table a WITH's output column stands for, read from the
// WITH clause that opens a query's text.
#include "native/sql/with_origin.h"

#include <cwctype>
#include <vector>

#include "native/sql/sql_lexis.h"

namespace {

// A piece of code: a word, a name without its quotes, a string or a mark.
struct stPiece
{
    CNASqlLexis::eKind eKind;
    std::wstring s;
    long nDepth;
};

using Pieces = std::vector<stPiece>;

bool bSame(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t n = 0; n < a.size(); ++n) {
        const wchar_t ca = a[n] < 128 ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(a[n]))) : a[n];
        const wchar_t cb = b[n] < 128 ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(b[n]))) : b[n];
        if (ca != cb)
            return false;
    }
    return true;
}

// The name a quoted piece holds: its quotes off, a doubled quote one.
std::wstring sUnquoted(const wchar_t* psz, long nLength)
{
    std::wstring s;
    if (nLength < 2)
        return s;
    const wchar_t cQuote = psz[nLength - 1];
    for (long n = 1; n < nLength - 1; ++n) {
        s += psz[n];
        if (psz[n] == cQuote && n + 1 < nLength - 1 && psz[n + 1] == cQuote)
            ++n;
    }
    return s;
}

// The text's code, blanks and comments left out; false when a piece is
// open or unjudged (the server may read the text otherwise).
bool bRead(const wchar_t* pszText, long nText, unsigned nSqlMode, Pieces* pPieces)
{
    CNASqlLexis lexis(pszText, nText, L"`", L"`", nSqlMode);
    bool bSure = true;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        bSure = bSure && !lexis.bOpen() && !lexis.bUnjudged();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        const wchar_t* psz = pszText + lexis.nGetStart();
        const long nLength = lexis.nGetEnd() - lexis.nGetStart();
        std::wstring s = eKind == CNASqlLexis::kName ? sUnquoted(psz, nLength) : std::wstring(psz, nLength);
        pPieces->push_back({eKind, std::move(s), lexis.nGetDepth()});
    }
    return bSure;
}

bool bWord(const stPiece& piece, const wchar_t* pszWord)
{
    return piece.eKind == CNASqlLexis::kWord && bSame(piece.s, pszWord);
}

bool bMark(const stPiece& piece, wchar_t c)
{
    return piece.eKind == CNASqlLexis::kMark && piece.s.size() == 1 && piece.s[0] == c;
}

bool bIdentifier(const stPiece& piece)
{
    return piece.eKind == CNASqlLexis::kName ||
           (piece.eKind == CNASqlLexis::kWord && !piece.s.empty() && !std::iswdigit(static_cast<wint_t>(piece.s[0])));
}

// One WITH of the clause: its name, its column names when it lists them,
// and its SELECT's pieces (inside its parentheses, at depth nDepth).
struct stWith
{
    std::wstring sName;
    std::vector<std::wstring> columns;
    size_t nBegin = 0;
    size_t nEnd = 0;
    long nDepth = 0;
};

constexpr size_t kNone = static_cast<size_t>(-1);

// A qualified name from nAt: its parts, up to three, joined by '.'; the
// place after it (kNone when the pieces hold none).
size_t nQualified(const Pieces& pieces, size_t nAt, size_t nEnd, std::vector<std::wstring>* pParts)
{
    while (nAt < nEnd && bIdentifier(pieces[nAt]) && pParts->size() < 3) {
        pParts->push_back(pieces[nAt].s);
        if (nAt + 1 >= nEnd || !bMark(pieces[nAt + 1], L'.'))
            return nAt + 1;
        nAt += 2;
    }
    return kNone;
}

// An alias from nAt ([AS] name) to the end given: true when the pieces
// hold nothing else (no alias: an empty name).
bool bAliasOnly(const Pieces& pieces, size_t nAt, size_t nEnd, std::wstring* psAlias)
{
    if (nAt < nEnd && bWord(pieces[nAt], L"AS"))
        ++nAt;
    if (nAt == nEnd)
        return true;
    if (nAt + 1 != nEnd || !(bIdentifier(pieces[nAt]) || pieces[nAt].eKind == CNASqlLexis::kString))
        return false;
    *psAlias = pieces[nAt].eKind == CNASqlLexis::kString ? sUnquoted(pieces[nAt].s.c_str(), static_cast<long>(pieces[nAt].s.size()))
                                                         : pieces[nAt].s;
    return true;
}

bool bNotFollowed(bool* pbRead)
{
    *pbRead = false;
    return true;
}

class CWithReader
{
public:
    explicit CWithReader(Pieces pieces) : m_pieces(std::move(pieces)) {}

    // The WITHs of the clause that opens the text: false when the text
    // opens with none; true when it opens with one, *pbRead false when the
    // reading cannot follow it.
    bool bReadClause(bool* pbRead)
    {
        *pbRead = true;
        size_t n = 0;
        while (n < m_pieces.size() && bMark(m_pieces[n], L'('))
            ++n;
        if (n >= m_pieces.size() || !bWord(m_pieces[n], L"WITH"))
            return false;
        ++n;
        if (n < m_pieces.size() && bWord(m_pieces[n], L"RECURSIVE")) {
            m_bRecursive = true;
            ++n;
        }
        for (;;) {
            stWith with;
            if (n >= m_pieces.size() || !bIdentifier(m_pieces[n]))
                return bNotFollowed(pbRead);
            with.sName = m_pieces[n++].s;
            if (n < m_pieces.size() && bMark(m_pieces[n], L'(')) {
                // Its own column names: name, name, ... ).
                bool bClosed = false;
                for (++n; !bClosed && n + 1 < m_pieces.size() && bIdentifier(m_pieces[n]); n += 2) {
                    with.columns.push_back(m_pieces[n].s);
                    bClosed = bMark(m_pieces[n + 1], L')');
                    if (!bClosed && !bMark(m_pieces[n + 1], L','))
                        return bNotFollowed(pbRead);
                }
                if (!bClosed)
                    return bNotFollowed(pbRead);
            }
            if (n + 1 >= m_pieces.size() || !bWord(m_pieces[n], L"AS") || !bMark(m_pieces[n + 1], L'('))
                return bNotFollowed(pbRead);
            with.nDepth = m_pieces[n + 1].nDepth + 1;
            with.nBegin = n + 2;
            for (n = with.nBegin; n < m_pieces.size() && !(bMark(m_pieces[n], L')') && m_pieces[n].nDepth == with.nDepth);)
                ++n;
            if (n >= m_pieces.size())
                return bNotFollowed(pbRead);
            with.nEnd = n++;
            m_withs.push_back(std::move(with));
            if (n < m_pieces.size() && bMark(m_pieces[n], L','))
                ++n;
            else
                return true;
        }
    }

    // The origin of column sColumn of the WITH named sWith among the first
    // nWiths of the clause.
    stWithOrigin Origin(const std::wstring& sWith, const std::wstring& sColumn, size_t nWiths) const
    {
        stWithOrigin origin;
        const stWith* pWith = nullptr;
        size_t nIndex = 0;
        for (size_t n = 0; n < nWiths; ++n) {
            if (!bSame(m_withs[n].sName, sWith))
                continue;
            if (pWith != nullptr)
                return Unknown();
            pWith = &m_withs[n];
            nIndex = n;
        }
        if (pWith == nullptr)
            return origin;
        if (m_bRecursive)
            return Unknown();
        return _Origin(*pWith, nIndex, sColumn);
    }

    size_t nWiths() const { return m_withs.size(); }

private:
    static stWithOrigin Unknown()
    {
        stWithOrigin origin;
        origin.eFound = stWithOrigin::kUnknown;
        return origin;
    }

    stWithOrigin _Origin(const stWith& with, size_t nIndex, const std::wstring& sColumn) const
    {
        const size_t nBegin = with.nBegin;
        const size_t nEnd = with.nEnd;
        // At the SELECT's own depth: its items, then its one table.
        std::vector<std::pair<size_t, size_t>> items;
        size_t nFrom = nEnd;
        size_t n = nBegin;
        if (n >= nEnd || !bWord(m_pieces[n], L"SELECT"))
            return Unknown();
        ++n;
        while (n < nEnd && (bWord(m_pieces[n], L"DISTINCT") || bWord(m_pieces[n], L"DISTINCTROW") ||
                            bWord(m_pieces[n], L"ALL")))
            ++n;
        size_t nItem = n;
        for (; n <= nEnd; ++n) {
            const bool bTop = n < nEnd && m_pieces[n].nDepth == with.nDepth;
            if (n == nEnd || (bTop && (bMark(m_pieces[n], L',') || bWord(m_pieces[n], L"FROM")))) {
                items.emplace_back(nItem, n);
                nItem = n + 1;
                if (n < nEnd && bWord(m_pieces[n], L"FROM")) {
                    nFrom = n + 1;
                    break;
                }
            }
        }
        if (nFrom >= nEnd)
            return Unknown();
        size_t nTableEnd = nFrom;
        static const wchar_t* const kAfterFrom[] = {L"WHERE",  L"GROUP", L"HAVING", L"ORDER", L"LIMIT",
                                                     L"WINDOW", L"OFFSET", L"FETCH", L"FOR",   L"LOCK"};
        for (; nTableEnd < nEnd; ++nTableEnd) {
            const stPiece& piece = m_pieces[nTableEnd];
            if (piece.nDepth != with.nDepth)
                continue;
            bool bAfter = false;
            for (const wchar_t* pszWord : kAfterFrom)
                bAfter = bAfter || bWord(piece, pszWord);
            if (bAfter)
                break;
        }
        // A set operation gives the column of every branch at once.
        for (size_t k = nTableEnd; k < nEnd; ++k) {
            if (m_pieces[k].nDepth == with.nDepth &&
                (bWord(m_pieces[k], L"UNION") || bWord(m_pieces[k], L"INTERSECT") || bWord(m_pieces[k], L"EXCEPT")))
                return Unknown();
        }
        std::vector<std::wstring> table;
        const size_t nAfterTable = nQualified(m_pieces, nFrom, nTableEnd, &table);
        std::wstring sAlias;
        if (nAfterTable == kNone || table.size() > 2 ||
            !bAliasOnly(m_pieces, nAfterTable, nTableEnd, &sAlias) ||
            (nAfterTable < nTableEnd && m_pieces[nAfterTable].eKind == CNASqlLexis::kString))
            return Unknown();
        const std::wstring sDB = table.size() == 2 ? table[0] : std::wstring();
        const std::wstring& sTable = table.back();

        // The item the column is: by its place in the WITH's own list, else
        // by its output name.
        const std::pair<size_t, size_t>* pItem = nullptr;
        if (!with.columns.empty()) {
            if (with.columns.size() != items.size())
                return Unknown();
            for (size_t k = 0; k < with.columns.size() && pItem == nullptr; ++k)
                pItem = bSame(with.columns[k], sColumn) ? &items[k] : nullptr;
            if (pItem == nullptr)
                return Unknown();
        }
        for (size_t k = 0; k < items.size() && pItem == nullptr; ++k) {
            std::vector<std::wstring> parts;
            const size_t nAfter = nQualified(m_pieces, items[k].first, items[k].second, &parts);
            const size_t nLast = items[k].second;
            std::wstring sName;
            if (nAfter != kNone && bAliasOnly(m_pieces, nAfter, nLast, &sName)) {
                if (sName.empty())
                    sName = parts.back();
            } else if (items.size() == 1) {
                // `*` alone: every column under its own name (checked below).
                sName = sColumn;
            } else if (nLast >= items[k].first + 2 && bWord(m_pieces[nLast - 2], L"AS")) {
                // An expression named by its alias (one named by its text
                // is found by none: unknown).
                sName = m_pieces[nLast - 1].s;
            }
            if (bSame(sName, sColumn))
                pItem = &items[k];
        }
        if (pItem == nullptr)
            return Unknown();
        std::vector<std::wstring> parts;
        const size_t nAfter = nQualified(m_pieces, pItem->first, pItem->second, &parts);
        std::wstring sName;
        if (nAfter == kNone || !bAliasOnly(m_pieces, nAfter, pItem->second, &sName)) {
            // `*` or `t.*` alone: the column of its own name.
            const size_t nLength = pItem->second - pItem->first;
            const bool bStar = (nLength == 1 && bMark(m_pieces[pItem->first], L'*')) ||
                               (nLength == 3 && bMark(m_pieces[pItem->first + 2], L'*') &&
                                bMark(m_pieces[pItem->first + 1], L'.') &&
                                (bSame(m_pieces[pItem->first].s, sAlias.empty() ? sTable : sAlias)));
            // Under the WITH's own names, a column of the table's list
            // the text does not give.
            if (!bStar || !with.columns.empty())
                return Unknown();
            parts = {sColumn};
        }
        // A qualifier names the table, by its alias when it has one.
        if (parts.size() == 3 && !(bSame(parts[0], sDB) && sAlias.empty() && bSame(parts[1], sTable)))
            return Unknown();
        if (parts.size() == 2 && !bSame(parts[0], sAlias.empty() ? sTable : sAlias))
            return Unknown();
        // An earlier WITH of the clause, followed to its table.
        if (sDB.empty()) {
            const stWithOrigin earlier = Origin(sTable, parts.back(), nIndex);
            if (earlier.eFound != stWithOrigin::kNoWith)
                return earlier;
        }
        stWithOrigin origin;
        origin.eFound = stWithOrigin::kColumn;
        origin.sDB = sDB;
        origin.sTable = sTable;
        origin.sColumn = parts.back();
        return origin;
    }

    Pieces m_pieces;
    std::vector<stWith> m_withs;
    bool m_bRecursive = false;
};

}  // namespace

stWithOrigin NA_WithOrigin(const wchar_t* pszText, long nText, unsigned nSqlMode, const std::wstring& sWith,
                           const std::wstring& sColumn)
{
    stWithOrigin origin;
    if (pszText == nullptr || nText <= 0 || sWith.empty())
        return origin;
    Pieces pieces;
    const bool bSure = bRead(pszText, nText, nSqlMode, &pieces);
    CWithReader reader(std::move(pieces));
    bool bFollowed = true;
    const bool bClause = reader.bReadClause(&bFollowed);
    if (!bClause)
        return origin;
    // A WITH clause the reading cannot follow may define one of that name.
    if (!bSure || !bFollowed) {
        origin.eFound = stWithOrigin::kUnknown;
        return origin;
    }
    return reader.Origin(sWith, sColumn, reader.nWiths());
}
