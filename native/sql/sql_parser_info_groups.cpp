// The parsed-query adapter: a query that groups its rows (a GROUP BY, or an
// aggregate in its select list) and where a condition of the driver's on
// its items stands. Its rows are groups: a condition on them is the
// HAVING's, which judges each group as the result shows it; the WHERE
// judges the table's rows before they are grouped (it refuses an aggregate,
// and a condition on a column the rows are not grouped by would change
// which rows each group sums). Only a condition on the columns the rows are
// grouped by, the same in every row of a group, may stay in the WHERE,
// where an index serves it.
#include <cwchar>
#include <cwctype>
#include <string>

#include "common/text/str_compare.h"
#include "native/model/column.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"

namespace {

constexpr unsigned kNameCompare = 3;
// A host tree deeper than this is not walked further.
constexpr int kMaxDepth = 256;

bool bSameName(const wchar_t* a, const wchar_t* b)
{
    return STR_nCompareW(a != nullptr ? a : L"", b != nullptr ? b : L"", kNameCompare) == 0;
}

bool bEmpty(const wchar_t* psz)
{
    return psz == nullptr || *psz == L'\0';
}

// The server's aggregate functions. The host's parse gives COUNT, MAX, MIN,
// SUM and AVG operators of their own; the others come as functions the
// driver knows by their name in the text.
bool bAggregateName(const std::wstring& sName)
{
    static const wchar_t* const kNames[] = {
        L"AVG",      L"BIT_AND",     L"BIT_OR",      L"BIT_XOR", L"COUNT",  L"GROUP_CONCAT", L"JSON_ARRAYAGG",
        L"JSON_OBJECTAGG", L"MAX",   L"MIN",         L"STD",     L"STDDEV", L"STDDEV_POP",   L"STDDEV_SAMP",
        L"SUM",      L"VARIANCE",    L"VAR_POP",     L"VAR_SAMP",
    };
    for (const wchar_t* psz : kNames)
        if (bSameName(sName.c_str(), psz))
            return true;
    return false;
}

// Whether the node is a call of an aggregate function the host's parse gives
// as a function: its text begins with the function's name, blanks at most,
// then "(", and its operands follow (an operator's first operand begins
// where the node does: SUM(w) + 1 is no call).
bool bAggregateCall(const IExpOpExpression* piNode, const wchar_t* pszText, long n)
{
    const long nStart = piNode->stGetPosition().nStart;
    if (pszText == nullptr || nStart < 0 || nStart >= n)
        return false;
    const IExpOpExpression* piFirst = piNode->nGetOperandNbr() > 0 ? piNode->piGetOperand(0) : nullptr;
    if (piFirst != nullptr && piFirst->stGetPosition().nStart <= nStart)
        return false;
    long q = nStart;
    std::wstring sName;
    while (q < n && (std::iswalnum(pszText[q]) || pszText[q] == L'_') && sName.size() < 16)
        sName += pszText[q++];
    while (q < n && std::iswspace(pszText[q]))
        ++q;
    return q < n && pszText[q] == L'(' && bAggregateName(sName);
}

// Whether the call that begins at nStart is a window function's: OVER
// right behind its closing parenthesis.
bool bWindowCall(const wchar_t* pszText, long n, long nStart, unsigned nSqlMode)
{
    if (pszText == nullptr || nStart < 0 || nStart >= n)
        return false;
    CNASqlLexis lexis(pszText + nStart, n - nStart, L"`", L"`", nSqlMode);
    bool bOpened = false;
    bool bClosed = false;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        if (bClosed)
            return lexis.bKeyword(L"OVER");
        const wchar_t c = eKind == CNASqlLexis::kMark ? pszText[nStart + lexis.nGetStart()] : L'\0';
        if (c == L'(')
            bOpened = true;
        // Its own parenthesis closes where the depth comes back to none.
        else if (c == L')' && bOpened && lexis.nGetDepth() <= 1)
            bClosed = true;
    }
    return false;
}

}  // namespace

int CSQLParserInfo::_bAggregateCall(const IExpOpExpression* piNode) const
{
    const eOPEXPRESSION eOperator = piNode->eGetOperator();
    if (eOperator == OPEXP_ITEM || eOperator == OPEXP_LITERAL)
        return 0;
    const wchar_t* pszText = pszGetRequete();
    return bAggregateCall(piNode, pszText, pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0) ? 1 : 0;
}

int CSQLParserInfo::_bGroupingCall(const IExpOpExpression* piNode) const
{
    if (!s_bIsGroupmentColumn(piNode->eGetOperator()) && !_bAggregateCall(piNode))
        return 0;
    // A window function over an aggregate's name sums no group.
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    return bWindowCall(pszText, n, piNode->stGetPosition().nStart, m_nSqlMode) ? 0 : 1;
}

int CSQLParserInfo::_bHoldsAggregate(const IExpOpExpression* piNode, int nDepth) const
{
    if (piNode == nullptr || nDepth > kMaxDepth)
        return 0;
    const eOPEXPRESSION eOperator = piNode->eGetOperator();
    if (eOperator == OPEXP_ITEM || eOperator == OPEXP_LITERAL)
        return 0;
    if (_bGroupingCall(piNode))
        return 1;
    for (int i = 0; i < piNode->nGetOperandNbr(); ++i)
        if (_bHoldsAggregate(piNode->piGetOperand(i), nDepth + 1))
            return 1;
    return 0;
}

int CSQLParserInfo::bGroupsRows() const
{
    if (m_nGroupsRows >= 0)
        return m_nGroupsRows;
    m_nGroupsRows = m_tabGroupe.nGetNbElement() > 0 ? 1 : 0;
    for (int i = 0; m_nGroupsRows == 0 && i < m_tabRubriques.nGetNbElement(); ++i)
        m_nGroupsRows = _bHoldsAggregate(m_tabRubriques[i]->piGetExpression(), 0);
    return m_nGroupsRows;
}

int CSQLParserInfo::_bColumnGroupedBy(const CNAColumn* pclColumn) const
{
    const wchar_t* pszName = pclColumn->pszGetOriginalName();
    const wchar_t* pszTable = pclColumn->pszGetAliasNomTable();
    for (int i = 0; i < m_tabGroupe.nGetNbElement(); ++i) {
        const CInfoGroupe* piGroup = m_tabGroupe[i];
        const wchar_t* pszGrouped = piGroup->pszGetNomRubrique();
        if (piGroup->bIsAvecTable()) {
            if (bSameName(pszGrouped, pszName) && bSameName(piGroup->pszGetAlias(), pszTable))
                return 1;
            continue;
        }
        // Unqualified, a GROUP BY element is a column first, else an alias.
        const int nColumn = _nFromColumn(nullptr, pszGrouped);
        if (nColumn == 1 && bSameName(pszGrouped, pszName))
            return 1;
        if (nColumn == 0) {
            const IInfoRubrique* piOutput = piEnumRubriqueOUT(pszGrouped);
            if (piOutput != nullptr && piOutput->eGetKind() == IInfoRubrique::KIND_ITEM &&
                bSameName(piOutput->pszGetNomRubrique(), pszName))
                return 1;
        }
    }
    return 0;
}

int CSQLParserInfo::bConditionOnGroups(const CNAColumn* pclColumn) const
{
    if (pclColumn == nullptr || m_bCondition || !bGroupsRows())
        return 0;
    // A computed item (an aggregate among them) is judged as the result
    // shows it; a column, unless the rows are grouped by it.
    return pclColumn->eGetTypeColonne() != 0 || !_bColumnGroupedBy(pclColumn);
}

int CSQLParserInfo::_bHavingReadsOtherwise(const wchar_t* pszName) const
{
    if (bEmpty(pszName))
        return 0;
    // The HAVING reads a name outside an aggregate as an output item's
    // alias first, but for a column the rows are grouped by.
    const IInfoRubrique* piOutput = piEnumRubriqueOUT(pszName);
    if (piOutput == nullptr || _nGroupedByColumn(pszName) == 1)
        return 0;
    // The item that is the column of that name itself reads the same.
    return !(piOutput->eGetKind() == IInfoRubrique::KIND_ITEM && piOutput->bIsItem() &&
             bSameName(piOutput->pszGetNomRubrique(), pszName));
}

int CSQLParserInfo::_bNamesReadOtherwise(const IExpOpExpression* piNode, int nDepth) const
{
    if (piNode == nullptr || nDepth > kMaxDepth)
        return 0;
    const eOPEXPRESSION eOperator = piNode->eGetOperator();
    // An aggregate's argument reads the FROM's columns first, as the select
    // list does.
    if (eOperator != OPEXP_ITEM && eOperator != OPEXP_LITERAL && _bGroupingCall(piNode))
        return 0;
    if (eOperator == OPEXP_ITEM)
        return bEmpty(piNode->pszGetNomTable()) && _bHavingReadsOtherwise(piNode->pszGetNomRubrique());
    for (int i = 0; i < piNode->nGetOperandNbr(); ++i)
        if (_bNamesReadOtherwise(piNode->piGetOperand(i), nDepth + 1))
            return 1;
    return 0;
}

int CSQLParserInfo::bHavingMisreadsItems() const
{
    if (m_nHavingMisreads >= 0)
        return m_nHavingMisreads;
    m_nHavingMisreads = 0;
    if (m_bCondition || !bGroupsRows())
        return m_nHavingMisreads;
    for (int i = 0; m_nHavingMisreads == 0 && i < m_tabRubriques.nGetNbElement(); ++i) {
        const IInfoRubrique* piItem = m_tabRubriques[i];
        // A computed item is written as its expression; a column's exact
        // form (f+0e0, UNIX_TIMESTAMP(t)) names it without its table.
        if (piItem->eGetKind() != IInfoRubrique::KIND_ITEM)
            m_nHavingMisreads = _bNamesReadOtherwise(piItem->piGetExpression(), 0);
        else
            m_nHavingMisreads = _bHavingReadsOtherwise(piItem->pszGetNomRubrique());
    }
    return m_nHavingMisreads;
}
