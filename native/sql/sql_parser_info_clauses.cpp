// The parsed-query adapter's questions on the query's own ORDER BY and
// LIMIT, read from the host's text: where its own LIMIT clause begins (the
// command moves it behind an ORDER BY of its own), whether each of its
// ORDER BY elements is an output column and nothing more (only then can a
// block of rows go on after the values of the row read last), and what
// keeps a row of its result from being one row of its table.
//
// The text is read as the server reads it (sql_lexis.h): strings, quoted
// names and comments, and what lies between parentheses (a sub-query), are
// passed over.
#include <algorithm>
#include <cwchar>

#include "native/sql/command.h"
#include "native/sql/command_text.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"

namespace {

bool bSeparatorAt(const wchar_t* pszText, long n, long nAt)
{
    return nAt < 0 || nAt >= n || CNACommand::s_bSeparateur(pszText[nAt]);
}

bool bWordAt(const wchar_t* pszText, long n, long nAt, const wchar_t* pszWord)
{
    const long nWord = static_cast<long>(std::wcslen(pszWord));
    return NA_bMatchWord(pszText, n, nAt, pszWord, nWord) && bSeparatorAt(pszText, n, nAt - 1) &&
           bSeparatorAt(pszText, n, nAt + nWord);
}

}  // namespace

long CSQLParserInfo::nGetOwnLimitStart()
{
    if (m_nLimitStart != -2)
        return m_nLimitStart;
    m_nLimitStart = -1;
    // A text the limit test found no LIMIT in has none to look for.
    if (m_nLimited == 0)
        return m_nLimitStart;
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    const long nLimit = NA_nFindKeyword(pszText, n, L"LIMIT", -1, true);
    if (nLimit <= 0)
        return m_nLimitStart;
    // Behind every clause the parse places: a LIMIT before one of them is
    // no clause of this statement.
    long nLast = std::max({nGetWhereEnd(), nGetHavingEnd(), nGetGroupByEnd(), nGetOrderByStart()});
    for (int i = 0; i < m_tabFrom.nGetNbElement(); ++i)
        nLast = std::max(nLast, m_tabFrom[i]->stGetPosition().nStop);
    for (int i = 0; i < m_tabOrderBy.nGetNbElement(); ++i)
        nLast = std::max(nLast, m_tabOrderBy[i]->stGetPosition().nStop);
    if (nLimit > nLast)
        m_nLimitStart = nLimit;
    return m_nLimitStart;
}

int CSQLParserInfo::bOrderByOutputItemsOnly()
{
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    const long nLimit = nGetOwnLimitStart();
    const long nEnd = nLimit > 0 ? nLimit : n;
    for (int i = 0; i < m_tabOrderBy.nGetNbElement(); ++i) {
        const IInfoRubrique* piItem = piGetRubriqueOUT(m_tabOrderBy[i]->nGetIndex());
        const long nStop = m_tabOrderBy[i]->stGetPosition().nStop;
        if (piItem == nullptr || piItem->eGetKind() != IInfoRubrique::KIND_ITEM || nStop < 0 || nStop >= n)
            return 0;
        // The item, a direction at most, then the next element or the end.
        long q = NA_nSkipBlanks(pszText, n, nStop + 1);
        if (bWordAt(pszText, n, q, L"ASC"))
            q = NA_nSkipBlanks(pszText, n, q + 3);
        else if (bWordAt(pszText, n, q, L"DESC"))
            q = NA_nSkipBlanks(pszText, n, q + 4);
        if (q < nEnd && pszText[q] != L',' && pszText[q] != L';')
            return 0;
    }
    return 1;
}

const wchar_t* CSQLParserInfo::pszWhyNoSourceRow() const
{
    if (m_nWhyNoSourceRow == -2)
        m_pszWhyNoSourceRow = _pszFindWhyNoSourceRow();
    m_nWhyNoSourceRow = 0;
    return m_pszWhyNoSourceRow;
}

const wchar_t* CSQLParserInfo::_pszFindWhyNoSourceRow() const
{
    for (int i = 0; m_bAggregate && i < m_tabRubriques.nGetNbElement(); ++i) {
        const IExpOpExpression* piRoot = m_tabRubriques[i]->piGetExpression();
        if (piRoot != nullptr && s_bIsGroupmentColumn(piRoot->eGetOperator()))
            return m_tabRubriques[i]->pszGetNom();
    }
    if (m_tabGroupe.nGetNbElement() > 0)
        return L"GROUP BY";
    const wchar_t* pszText = pszGetRequete();
    const long n = pszText != nullptr ? static_cast<long>(std::wcslen(pszText)) : 0;
    const long nSelect = NA_nSkipBlanks(pszText, n, 0);
    if (!bWordAt(pszText, n, nSelect, L"SELECT"))
        return nullptr;
    const long q = NA_nSkipBlanks(pszText, n, nSelect + 6);
    if (bWordAt(pszText, n, q, L"DISTINCT") || bWordAt(pszText, n, q, L"DISTINCTROW"))
        return L"DISTINCT";
    return nullptr;
}
