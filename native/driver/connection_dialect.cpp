// The SQL dialect of a connection's database kind: the fixed answers by
// kind, the type names, and identifier quoting and splitting. Generic code
// never tests a database by name; it asks these.
#include <climits>
#include <cwchar>

#include "common/text/str_compare.h"
#include "native/driver/connection_description.h"

namespace {

// One answer per kind: column 0 holds the answer of every kind outside 1 to
// 13 (kind 0 is a connection whose subclass set none).
struct stKindAnswers
{
    // Each flag field in this struct holds 0 or 1; the two length fields and the ORDER BY count
    // hold numbers instead.
    int bSupportSubQuery;
    int bSupportLimitOrTop;
    int bTreat0000DateAsNULL;
    // This is the longest VARCHAR length for the kind. Only kinds 1, 2 and 5 give one (4000, 8000
    // and 255); every other row holds -1.
    int nVarCharMaxLen;
    int nNVarCharMaxLen;
    // This is the most expressions an ORDER BY may take. Kind 4 caps it at 31; every other row
    // holds kNoLimit.
    int nOrderByMaxExpressionNbr;
    // A BEGIN sent inside a transaction would commit it (MySQL does so):
    // inner levels become savepoints of the outermost transaction.
    int bNestedTransactionsBySavepoint;
};

// INT_MAX is used so that any count a caller compares against it stays within the cap.
constexpr int kNoLimit = INT_MAX;

// Answers indexes this table by kind, so row n must stay the row of kind n. Row 5 is the only one
// that turns on savepoints for nested transactions.
constexpr stKindAnswers kAnswers[14] = {
    {0, 0, 0, -1, -1, kNoLimit, 0},     // other kinds
    {1, 1, 0, 4000, 2000, kNoLimit, 0}, // 1
    {1, 1, 1, 8000, 4000, kNoLimit, 0}, // 2
    {0, 1, 0, -1, -1, kNoLimit, 0},     // 3
    {1, 0, 0, -1, -1, 31, 0},           // 4
    {0, 1, 0, 255, 255, kNoLimit, 1},   // 5
    {0, 1, 0, -1, -1, kNoLimit, 0},     // 6
    {1, 0, 0, -1, -1, kNoLimit, 0},     // 7
    {0, 0, 0, -1, -1, kNoLimit, 0},     // 8
    {1, 0, 0, -1, -1, kNoLimit, 0},     // 9
    {0, 0, 0, -1, -1, kNoLimit, 0},     // 10
    {0, 0, 0, -1, -1, kNoLimit, 0},     // 11
    {1, 0, 0, -1, -1, kNoLimit, 0},     // 12
    {1, 0, 0, -1, -1, kNoLimit, 0},     // 13
};

const stKindAnswers& Answers(int nKind)
{
    // A kind outside 1 to 13, such as 0 or 14, reads row 0 instead of indexing past the array.
    return kAnswers[nKind >= 1 && nKind <= 13 ? nKind : 0];
}

// A null output is skipped, so callers pass only the parts they want. Otherwise exactly n
// characters are copied, and the result then goes through SansEspace.
void SetIfGiven(CTString* pcsOut, const wchar_t* psz, long n)
{
    if (pcsOut == nullptr)
        return;
    pcsOut->Set(psz, static_cast<unsigned long>(n));
    pcsOut->SansEspace();
}

}  // namespace

int CNAConnectionDescription::bSupportSubQuery() const
{
    return Answers(m_nDBKind).bSupportSubQuery;
}

int CNAConnectionDescription::bSupportLimitOrTop() const
{
    return Answers(m_nDBKind).bSupportLimitOrTop;
}

int CNAConnectionDescription::bTreat0000DateAsNULL()
{
    return Answers(m_nDBKind).bTreat0000DateAsNULL;
}

int CNAConnectionDescription::nGetVarCharMaxLen() const
{
    return Answers(m_nDBKind).nVarCharMaxLen;
}

int CNAConnectionDescription::nGetNVarCharMaxLen() const
{
    return Answers(m_nDBKind).nNVarCharMaxLen;
}

int CNAConnectionDescription::bNestedTransactionsBySavepoint() const
{
    return Answers(m_nDBKind).bNestedTransactionsBySavepoint;
}

// This reports mode 0 and success without sending anything to the server.
int CNAConnectionDescription::bGetSqlMode(CNAError*, const wchar_t*, unsigned* pnSqlMode)
{
    *pnSqlMode = 0;
    return 1;
}

int CNAConnectionDescription::nGetOrderByMaxExpressionNbr()
{
    return Answers(m_nDBKind).nOrderByMaxExpressionNbr;
}

const wchar_t* CNAConnectionDescription::pszGetVarCharType() const
{
    // Only kind 1 gets the names ending in 2. Every other kind, kind 0 included, gets the plain
    // name.
    return m_nDBKind == 1 ? L"VARCHAR2" : L"VARCHAR";
}

const wchar_t* CNAConnectionDescription::pszGetNVarCharType() const
{
    return m_nDBKind == 1 ? L"NVARCHAR2" : L"NVARCHAR";
}

// Servers before version 4 (and a server whose version is not known yet,
// major -1) have no large text type of their own.
const wchar_t* CNAConnectionDescription::pszGetCLOBType() const
{
    if (m_nDBKind != 5)
        return L"CLOB";
    return m_nServerMajor < 4 ? L"LONGBLOB" : L"LONGTEXT";
}

const wchar_t* CNAConnectionDescription::pszGetNCLOBType() const
{
    if (m_nDBKind != 5)
        return L"NCLOB";
    // The N form adds the ucs2 character set to LONGTEXT, while older kind-5 servers share
    // LONGBLOB with the plain form.
    return m_nServerMajor < 4 ? L"LONGBLOB" : L"LONGTEXT CHARACTER SET ucs2";
}

CNAIdentifierQuoting CNAConnectionDescription::clGetQuoting() const
{
    // A new quoting object is built on each call from the stored quote texts, their lengths and
    // the kind. Every name method below delegates to it, so the quoting rules sit in one place.
    return CNAIdentifierQuoting(m_csOpeningQuote.pszGet(), m_nOpeningQuoteLen, m_csClosingQuote.pszGet(),
                                m_nClosingQuoteLen, m_nDBKind);
}

int CNAConnectionDescription::_bNeedFormatName(CNAError*, const wchar_t* pszName) const
{
    return clGetQuoting().bNeedQuotes(pszName) ? 1 : 0;
}

int CNAConnectionDescription::bFormatItemName(CNAError*, const wchar_t* pszName, CTString* pcsOut) const
{
    clGetQuoting().FormatItemName(pszName, pcsOut);
    // Formatting reports no failure here, so 1 is returned for any name.
    return 1;
}

int CNAConnectionDescription::bFormatTableName(CNAError*, const wchar_t* pszName, CTString* pcsOut) const
{
    clGetQuoting().FormatTableName(pszName, pcsOut);
    return 1;
}

bool CNAConnectionDescription::bSameTableName(const wchar_t* pszA, const wchar_t* pszB) const
{
    // A null name compares as empty, so null and "" name the same table.
    const wchar_t* a = pszA != nullptr ? pszA : L"";
    const wchar_t* b = pszB != nullptr ? pszB : L"";
    if (std::wcscmp(a, b) == 0)
        return true;
    // An exact match is tried first. The case-insensitive compare runs only when the kind says
    // table names ignore case.
    return bTableNamesIgnoreCase() && STR_nCompareW(a, b, LOCALE_FLAG_IGNORE_CASE) == 0;
}

void CNAConnectionDescription::UnFormatItemName(const wchar_t* pszName, CTString* pcsOut) const
{
    clGetQuoting().UnFormatItemName(pszName, pcsOut);
}

void CNAConnectionDescription::DecomposeTableName(CTString* pcsDataBase, CTString* pcsOwner, CTString* pcsTable,
                                                  const wchar_t* pszName)
{
    // The name may be one of the outputs' own text.
    const CTString csName(pszName);
    // Only the first two dots split the name. For example, "db.own.tab" gives nFirst 2 and nSecond
    // 6, which yields db, own and tab. "a.b.c.d" leaves "c.d" as the table.
    const long nFirst = csName.nPos(L'.');
    const long nSecond = nFirst < 0 ? -1 : csName.nPos(L'.', nFirst + 1);
    const wchar_t* psz = csName.pszGet();
    const long n = csName.nTaille();
    if (nFirst < 0) {
        SetIfGiven(pcsDataBase, L"", 0);
        SetIfGiven(pcsOwner, L"", 0);
        SetIfGiven(pcsTable, psz, n);
    } else if (nSecond < 0) {
        SetIfGiven(pcsDataBase, L"", 0);
        SetIfGiven(pcsOwner, psz, nFirst);
        SetIfGiven(pcsTable, psz + nFirst + 1, n - nFirst - 1);
    } else {
        SetIfGiven(pcsDataBase, psz, nFirst);
        SetIfGiven(pcsOwner, psz + nFirst + 1, nSecond - nFirst - 1);
        SetIfGiven(pcsTable, psz + nSecond + 1, n - nSecond - 1);
    }
}

int CNAConnectionDescription::bExtractOwner(const wchar_t* pszOwner, const wchar_t* pszName, CTString* pcsOwnerOut,
                                            CTString* pcsTableOut)
{
    // An empty or null name leaves both outputs untouched and still reports success.
    if (pszName == nullptr || pszName[0] == 0)
        return 1;
    const CTString csName(pszName);
    if (pszOwner != nullptr && pszOwner[0] != 0)
        pcsOwnerOut->Set(pszOwner);
    const long nDot = csName.nPos(L'.');
    // A non-empty owner output stops the split, whether the owner was given or the output held
    // text before the call. For example, owner "x" with name "a.b" yields table "a.b".
    if (pcsOwnerOut->nTaille() == 0 && nDot >= 0) {
        pcsOwnerOut->Set(csName.pszGet(), static_cast<unsigned long>(nDot));
        pcsTableOut->Set(csName.pszGet() + nDot + 1);
    } else {
        pcsTableOut->Set(csName.pszGet());
    }
    return 1;
}
