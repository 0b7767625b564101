// A collation weighed by the server: the probe of how it weighs, the
// weights of texts in batches, and the server's = and LIKE where weights do
// not say enough.
#include "native/model/server_collation.h"

#include <algorithm>
#include <new>
#include <set>

#include "common/text/any.h"
#include "common/text/utf8_convert.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/model/sort_key.h"

namespace {

// A batch of texts stops growing past this many characters of SQL, or
// texts: well inside the smallest max_allowed_packet (1 MB) of the servers
// served, in bytes of the connection's code page.
constexpr size_t kBatchCharacters = size_t{1} << 18;
// Each batch also stops at 4096 texts, whatever their length, which bounds the rows one answer
// carries and the row numbers bRowNumber must accept.
constexpr size_t kBatchTexts = 4096;
// The probe's text: case, an accent, a blank at the end.
const std::wstring kProbe = L"\u00C1b ";
// The levels asked of a server that knows the LEVEL clause.
constexpr int kProbedLevels = 4;
// The LIKE pattern's escape: no pattern character of its own.
constexpr wchar_t kEscape = L'!';

// A collation or character set name goes into the SQL as it is: letters,
// digits and '_' only.
bool bPlainName(const std::wstring& s)
{
    // A collation name longer than 64 characters is refused outright, like any empty name.
    if (s.empty() || s.size() > 64)
        return false;
    // Only ASCII letters, digits and '_' pass, so the name can be pasted unquoted into USING and
    // COLLATE clauses without escaping.
    return std::all_of(s.begin(), s.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
    });
}

// Appends the text as a utf8mb4 hexadecimal literal, two upper-case digits per UTF-8 byte: "a"
// gives _utf8mb4 X'61', and U+00E9 gives X'C3A9'. Nothing in the text reaches the SQL unencoded,
// so no quoting is needed.
void AppendHexLiteral(std::wstring* psSQL, const std::wstring& sText)
{
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    *psSQL += L"_utf8mb4 X'";
    char acUtf8[8];
    for (const wchar_t c : sText) {
        // UTF32ToUTF8 writes the character's UTF-8 bytes into the eight-byte buffer and answers
        // how many it wrote.
        const int n = UTF32ToUTF8(static_cast<unsigned int>(c), acUtf8);
        for (int k = 0; k < n; ++k) {
            const auto by = static_cast<unsigned char>(acUtf8[k]);
            *psSQL += kDigits[by >> 4];
            *psSQL += kDigits[by & 15];
        }
    }
    *psSQL += L'\'';
}

// The bytes of a column of the row (a NULL has none).
bool bBytesOf(CNAStatementSQL& statement, unsigned nColumn, std::string* psOut)
{
    // The output is cleared first, so a NULL column, or a failure, leaves an empty string.
    psOut->clear();
    CAny value;
    // The column is read as a BLOB so that weight strings and numbers come back as raw bytes,
    // without any character conversion.
    if (!statement.bGetBLOBValue(&value, nColumn, 0))
        return false;
    // A NULL is a success with no bytes; the probe relies on this for a weight the server does not
    // give.
    if (CNASortKey::s_bIsNull(value))
        return true;
    // A size or address call whose result code is above 99 counts as a failure; a zero size needs
    // no address.
    unsigned long nSize = 0;
    if (value.Objet().nGetDataSize(&nSize) > 99)
        return false;
    void* p = nullptr;
    if (nSize > 0 && (value.Objet().nGetDataAdr(&p) > 99 || p == nullptr))
        return false;
    if (nSize > 0)
        psOut->assign(static_cast<const char*>(p), nSize);
    return true;
}

// A row number the server gives back, checked against the count asked.
bool bRowNumber(const std::string& sText, size_t nCount, size_t* pnOut)
{
    // At most ten digits, so the value fits in 64 bits without overflow; an empty answer is
    // refused.
    if (sText.empty() || sText.size() > 10)
        return false;
    uint64_t n = 0;
    for (const char c : sText) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    // A number outside 0..nCount-1 is refused, so the caller can index its batch with it directly.
    if (n >= nCount)
        return false;
    *pnOut = static_cast<size_t>(n);
    return true;
}

// An error object of the driver's own questions, whose refusals the host
// never sees.
class CQuietError
{
public:
    // The object gets one reference of its own here and gives it back in the destructor. When
    // allocation fails, pclGet answers null and the probe gives up.
    CQuietError() : m_pclError(new (std::nothrow) CNAError)
    {
        if (m_pclError != nullptr)
            m_pclError->AddRef();
    }
    ~CQuietError()
    {
        if (m_pclError != nullptr)
            m_pclError->nRelease();
    }
    CQuietError(const CQuietError&) = delete;
    CQuietError& operator=(const CQuietError&) = delete;
    CNAError* pclGet() const { return m_pclError; }

private:
    CNAError* m_pclError;
};

// Packs the pair into one map key, the text character in the high 32 bits: (0x41, 0x61) gives
// 0x0000004100000061. The order matters, because LIKE of a against b need not equal LIKE of b
// against a.
uint64_t nLikeKey(uint32_t nText, uint32_t nPattern)
{
    return static_cast<uint64_t>(nText) << 32 | nPattern;
}

}  // namespace

// The character set is the part of the name before its first '_': "utf8mb4_general_ci" gives
// "utf8mb4". Names without '_', or starting with one, are refused before anything is asked of the
// server.
std::shared_ptr<CNAServerCollation> CNAServerCollation::s_pAsk(CNAConnectionDescription* pclConnection,
                                                               const std::wstring& sName)
{
    const size_t nUnderscore = sName.find(L'_');
    if (pclConnection == nullptr || !bPlainName(sName) || nUnderscore == std::wstring::npos || nUnderscore == 0)
        return nullptr;
    std::shared_ptr<CNAServerCollation> pCollation(
        new (std::nothrow) CNAServerCollation(sName, sName.substr(0, nUnderscore)));
    // A collation whose probe fails is dropped, so every object handed out has its levels and pads
    // set.
    if (pCollation == nullptr || !pCollation->_bProbe(pclConnection))
        return nullptr;
    return pCollation;
}

void CNAServerCollation::AppendText(std::wstring* psSQL, const std::wstring& sText) const
{
    *psSQL += L"CONVERT(";
    AppendHexLiteral(psSQL, sText);
    *psSQL += L" USING " + m_sCharset + L") COLLATE " + m_sName;
}

// Two queries: the first finds PAD SPACE, whether blanks weigh, and the whole-string pads; the
// second asks each level separately. All errors go to the quiet error object, never to the host's.
int CNAServerCollation::_bProbe(CNAConnectionDescription* pclConnection)
{
    CQuietError quiet;
    if (quiet.pclGet() == nullptr)
        return 0;
    // Builds WEIGHT_STRING() of the text in the collation, with sTail (an AS CHAR(1) cast and/or a
    // LEVEL clause) inside the parentheses.
    const auto Weight = [&](const std::wstring& sText, const std::wstring& sTail) {
        std::wstring s = L"WEIGHT_STRING(";
        AppendText(&s, sText);
        return s + sTail + L")";
    };
    std::wstring sSQL = L"SELECT ";
    AppendText(&sSQL, L"a");
    sSQL += L" = ";
    AppendText(&sSQL, L"a ");
    sSQL += L", " + Weight(L"a", L"") + L", " + Weight(L"a ", L"") + L", " + Weight(L" ", L"") + L", " +
            Weight(L"", L" AS CHAR(1)");
    std::vector<std::string> base;
    // Makes a row callback that reads the first nColumns columns as bytes; a failed column read
    // stops the query.
    const auto ReadAll = [](std::vector<std::string>* pOut, unsigned nColumns) {
        return [pOut, nColumns](CNAStatementSQL& statement) {
            pOut->assign(nColumns, std::string());
            for (unsigned k = 0; k < nColumns; ++k) {
                if (!bBytesOf(statement, k, &(*pOut)[k]))
                    return 0;
            }
            return 1;
        };
    };
    // Anything other than exactly five columns means the probe cannot be trusted, and the
    // collation is not used.
    if (!pclConnection->bForEachRow(quiet.pclGet(), sSQL.c_str(), ReadAll(&base, 5)) || base.size() != 5)
        return 0;
    const bool bPadSpace = base[0] == "1";
    // A collation that weighs no blank (latin2_czech_cs) ignores them: its
    // whole weight string is its order.
    const bool bBlanksIgnored = base[1] == base[2];

    // The levels: each asked on its own, from the first, until together they
    // are the whole weight string. A server without LEVEL answers nothing.
    sSQL = L"SELECT " + Weight(kProbe, L"");
    for (int k = 1; k <= kProbedLevels; ++k)
        sSQL += L", " + Weight(kProbe, L" LEVEL " + std::to_wstring(k));
    for (int k = 1; k <= kProbedLevels; ++k)
        sSQL += L", " + Weight(L" ", L" LEVEL " + std::to_wstring(k));
    for (int k = 1; k <= kProbedLevels; ++k)
        sSQL += L", " + Weight(L"", L" AS CHAR(1) LEVEL " + std::to_wstring(k));
    // Layout of the answer: index 0 is the probe's whole weight string, 1..4 its levels 1..4, 5..8
    // a blank's levels, 9..12 the levels of '' AS CHAR(1).
    std::vector<std::string> levels;
    std::vector<int> used;
    if (!bBlanksIgnored &&
        pclConnection->bForEachRow(quiet.pclGet(), sSQL.c_str(), ReadAll(&levels, 1 + 3 * kProbedLevels)) &&
        levels.size() == 1 + 3 * kProbedLevels) {
        std::string sTogether;
        // Levels are taken from the first until their concatenation equals the whole string: if
        // levels 1 and 2 together give it, used becomes {1, 2}.
        for (int k = 1; k <= kProbedLevels && sTogether != levels[0]; ++k) {
            sTogether += levels[static_cast<size_t>(k)];
            used.push_back(k);
        }
        // When no prefix of the levels rebuilds the whole string, or one level already does, the
        // whole weight string (level 0) is used alone.
        if (sTogether != levels[0] || used.size() == 1)
            used.clear();
    }
    // The pad of a level in that layout: level 0 takes the first query's columns, and level n
    // takes the second query's.
    const auto Blank = [&](int nLevel) {
        return nLevel == 0 ? base[3] : levels[static_cast<size_t>(kProbedLevels + nLevel)];
    };
    const auto Empty = [&](int nLevel) {
        return nLevel == 0 ? base[4] : levels[static_cast<size_t>(2 * kProbedLevels + nLevel)];
    };
    if (used.empty())
        used.push_back(0);
    m_levels = used;
    // Every pad starts empty, and an empty pad means that level is not padded.
    m_equalPads.assign(used.size(), std::string());
    m_orderPads.assign(used.size(), std::string());
    for (size_t i = 0; i < used.size(); ++i) {
        // The levels after the first of a NO PAD collation pad all the same.
        if (bBlanksIgnored || (!bPadSpace && i == 0))
            continue;
        m_equalPads[i] = Blank(used[i]);
        m_orderPads[i] = Empty(used[i]);
    }

    // A null version text reads as empty, which selects the UNION ALL form of batching.
    const CTString& csVersion = pclConnection->csGetServerVersion();
    const std::wstring sVersion(csVersion.pszGet() != nullptr ? csVersion.pszGet() : L"");
    const int nMajor = pclConnection->nGetServerMajor();
    m_bValues = sVersion.find(L"MariaDB") != std::wstring::npos &&
                (nMajor > 10 || (nMajor == 10 && pclConnection->nGetServerMinor() >= 3));
    return 1;
}

int CNAServerCollation::nCompareEqual(const uint8_t* pbyA, const uint8_t* pbyB) const
{
    // Compares with the = pads, not the ORDER BY pads the records were built with, because the two
    // differ for a few collations.
    return CNASortKey::s_nCompareRecordsPadded(pbyA, pbyB, m_equalPads);
}

int CNAServerCollation::bWeigh(CNAConnectionDescription* pclConnection, CNAError* pclError,
                               const std::vector<const std::wstring*>& texts, std::vector<std::string>* pRecords) const
{
    pRecords->assign(texts.size(), std::string());
    size_t nFirst = 0;
    // Each pass weighs one batch. A failing batch stops at once, and the records already written
    // stay in pRecords.
    while (nFirst < texts.size()) {
        size_t nCount = 0;
        size_t nCharacters = 0;
        // A text is always taken when the batch is empty, so a single huge text still forms its
        // own batch. Example: texts of 100 characters cost 832 each, and the 316th pushes the
        // count past 262144, so batches hold 316.
        while (nFirst + nCount < texts.size() && nCount < kBatchTexts &&
               (nCount == 0 || nCharacters < kBatchCharacters)) {
            // Hexadecimal of up to four UTF-8 bytes a character, and the
            // frame around it.
            nCharacters += 8 * texts[nFirst + nCount]->size() + 32;
            ++nCount;
        }
        if (!_bWeighBatch(pclConnection, pclError, texts, nFirst, nCount, pRecords))
            return 0;
        nFirst += nCount;
    }
    return 1;
}

int CNAServerCollation::_bWeighBatch(CNAConnectionDescription* pclConnection, CNAError* pclError,
                                     const std::vector<const std::wstring*>& texts, size_t nFirst, size_t nCount,
                                     std::vector<std::string>* pRecords) const
{
    // One WEIGHT_STRING column per level in m_levels, in that order; level 0 gets no LEVEL clause.
    const auto Weights = [&](const std::wstring& sValue) {
        std::wstring s;
        for (const int nLevel : m_levels) {
            s += L", WEIGHT_STRING(CONVERT(" + sValue + L" USING " + m_sCharset + L") COLLATE " + m_sName;
            if (nLevel > 0)
                s += L" LEVEL " + std::to_wstring(nLevel);
            s += L")";
        }
        return s;
    };
    std::wstring sSQL;
    sSQL.reserve(nCount * 48);
    // Each text is numbered by its position in the batch, so rows can be matched to texts whatever
    // order the server returns them in.
    if (m_bValues) {
        sSQL = L"WITH v(n, t) AS (VALUES ";
        for (size_t i = 0; i < nCount; ++i) {
            sSQL += (i == 0 ? L"(" : L", (") + std::to_wstring(i) + L", ";
            AppendHexLiteral(&sSQL, *texts[nFirst + i]);
            sSQL += L")";
        }
        sSQL += L") SELECT n" + Weights(L"t") + L" FROM v";
    } else {
        for (size_t i = 0; i < nCount; ++i) {
            std::wstring sLiteral;
            AppendHexLiteral(&sLiteral, *texts[nFirst + i]);
            sSQL += (i == 0 ? L"SELECT " : L" UNION ALL SELECT ") + std::to_wstring(i) + Weights(sLiteral);
        }
    }
    size_t nAnswered = 0;
    std::string sNumber, sLevel;
    // Each row's first column is that number. The record at nFirst + n is rebuilt from the level
    // columns, padded for ORDER BY with m_orderPads.
    const int bDone = pclConnection->bForEachRow(pclError, sSQL.c_str(), [&](CNAStatementSQL& statement) {
        size_t n = 0;
        if (!bBytesOf(statement, 0, &sNumber) || !bRowNumber(sNumber, nCount, &n))
            return 0;
        std::string& sRecord = (*pRecords)[nFirst + n];
        CNASortKey::s_BeginRecord(&sRecord, CNASortKey::kValueRecord, static_cast<unsigned>(m_levels.size()));
        for (size_t k = 0; k < m_levels.size(); ++k) {
            // A level longer than UINT32_MAX bytes is refused before s_AddLevel takes its length.
            if (!bBytesOf(statement, static_cast<unsigned>(k + 1), &sLevel) || sLevel.size() > UINT32_MAX)
                return 0;
            CNASortKey::s_AddLevel(&sRecord, reinterpret_cast<const uint8_t*>(sLevel.data()), sLevel.size(),
                                   CNASortKey::stPad::s_Of(m_orderPads[k]));
        }
        ++nAnswered;
        return 1;
    });
    // Success also needs as many rows as texts. A row missing from the answer would otherwise
    // leave its record empty without any error.
    return bDone && nAnswered == nCount;
}

int CNAServerCollation::_bWhich(CNAConnectionDescription* pclConnection, CNAError* pclError,
                                const std::vector<const std::wstring*>& texts, const std::wstring& sCondition,
                                std::vector<uint8_t>* pTaken) const
{
    // Every flag starts at 0, because the server returns only the numbers of the texts that meet
    // the condition.
    pTaken->assign(texts.size(), 0);
    for (size_t nFirst = 0; nFirst < texts.size(); nFirst += kBatchTexts) {
        const size_t nCount = std::min(kBatchTexts, texts.size() - nFirst);
        std::wstring sSQL = L"SELECT n FROM (";
        for (size_t i = 0; i < nCount; ++i) {
            // Only the first SELECT names its columns n and t, since a UNION takes its column
            // names from its first member.
            sSQL += (i == 0 ? L"SELECT " : L" UNION ALL SELECT ") + std::to_wstring(i) + (i == 0 ? L" AS n, " : L", ");
            AppendHexLiteral(&sSQL, *texts[nFirst + i]);
            if (i == 0)
                sSQL += L" AS t";
        }
        // The condition is tested on the derived table's text converted into the collation,
        // exactly as AppendText writes literals.
        sSQL += L") c WHERE CONVERT(c.t USING " + m_sCharset + L") COLLATE " + m_sName + L" " + sCondition;
        std::string sNumber;
        if (!pclConnection->bForEachRow(pclError, sSQL.c_str(), [&](CNAStatementSQL& statement) {
                size_t n = 0;
                if (!bBytesOf(statement, 0, &sNumber) || !bRowNumber(sNumber, nCount, &n))
                    return 0;
                (*pTaken)[nFirst + n] = 1;
                return 1;
            }))
            return 0;
    }
    return 1;
}

int CNAServerCollation::bEqualTo(CNAConnectionDescription* pclConnection, CNAError* pclError,
                                 const std::vector<const std::wstring*>& texts, const std::wstring& sSearch,
                                 std::vector<uint8_t>* pFound) const
{
    // The search text travels in the same form as the texts, so both sides are compared in the
    // same collation.
    std::wstring sCondition = L"= ";
    AppendText(&sCondition, sSearch);
    return _bWhich(pclConnection, pclError, texts, sCondition, pFound);
}

int CNAServerCollation::nLike(uint32_t nText, uint32_t nPattern) const
{
    // A character always matches itself, so such a pair is never stored or asked.
    if (nText == nPattern)
        return 1;
    const auto found = m_like.find(nLikeKey(nText, nPattern));
    return found == m_like.end() ? -1 : found->second ? 1 : 0;
}

int CNAServerCollation::nLikePrefix(const wchar_t* pText, size_t nText, const wchar_t* pPattern, size_t nPattern) const
{
    // A text shorter than the pattern can never match it.
    if (nText < nPattern)
        return 0;
    int nResult = 1;
    for (size_t i = 0; i < nPattern; ++i) {
        const int n = nLike(static_cast<uint32_t>(pText[i]), static_cast<uint32_t>(pPattern[i]));
        // A definite mismatch answers 0 at once, even when earlier pairs were unjudged. An
        // unjudged pair only turns the answer to -1, and the scan goes on looking for a 0.
        if (n == 0)
            return 0;
        if (n < 0)
            nResult = -1;
    }
    return nResult;
}

int CNAServerCollation::bAskLike(CNAConnectionDescription* pclConnection, CNAError* pclError,
                                 const std::vector<uint32_t>& chars, const std::wstring& sPattern)
{
    // Each distinct pattern character is asked once, whatever its number of occurrences in the
    // pattern.
    const std::set<uint32_t> patterns(sPattern.begin(), sPattern.end());
    for (const uint32_t nPattern : patterns) {
        std::vector<std::wstring> asked;
        for (const uint32_t nChar : chars) {
            // Only pairs still unjudged are asked, so repeated searches cost no further queries.
            if (nLike(nChar, nPattern) < 0)
                asked.emplace_back(1, static_cast<wchar_t>(nChar));
        }
        if (asked.empty())
            continue;
        // The pattern character stands for itself.
        std::wstring sEscaped;
        // '%', '_' and the escape character itself are escaped, so the pattern is exactly that one
        // literal character.
        if (nPattern == L'%' || nPattern == L'_' || nPattern == kEscape)
            sEscaped += kEscape;
        sEscaped += static_cast<wchar_t>(nPattern);
        std::wstring sCondition = L"LIKE ";
        AppendText(&sCondition, sEscaped);
        sCondition += L" ESCAPE '";
        sCondition += kEscape;
        sCondition += L"'";
        // The pointers into asked stay valid, because asked does not change after this point.
        std::vector<const std::wstring*> texts;
        for (const std::wstring& sChar : asked)
            texts.push_back(&sChar);
        std::vector<uint8_t> like;
        if (!_bWhich(pclConnection, pclError, texts, sCondition, &like))
            return 0;
        // Both matches and non-matches are stored, so nLike never answers -1 for these pairs
        // again.
        for (size_t i = 0; i < asked.size(); ++i)
            m_like[nLikeKey(static_cast<uint32_t>(asked[i][0]), nPattern)] = like[i] != 0;
    }
    return 1;
}
