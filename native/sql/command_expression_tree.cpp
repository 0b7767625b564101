// Condition trees of a parsed query in a command: the WHERE clause with a
// further condition joined to it, a sub-tree or a filter's condition on its
// own, calculated items written as their expressions, columns of a
// condition, and the host's clause lists.
#include <cwchar>

#include "common/text/ct_string.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/driver/host_tab_val_parser.h"
#include "native/model/column_null_exclusions.h"
#include "native/model/host_info_rubrique.h"
#include "native/model/na_item_description.h"
#include "native/sql/command_query_writer.h"
#include "native/sql/host_expression.h"
#include "native/sql/host_sql_parser_information.h"
#include "native/sql/sql_parser_info.h"

namespace {

// The AND of the column-NULL bookkeeping.
constexpr int kAnd = 2;

}  // namespace

// Writes a condition tree through a CNAQueryWriter. When a non-empty further condition is given
// for WHERE or HAVING, that condition is joined with AND to the query's own clause, or a new
// clause holding it is inserted where the missing clause would go. The condition's column-NULL
// bookkeeping is then merged into this command's with AND.
int CNACommand::bAddTreeExpression(CSQLParserInfo* pclQuery, CSQLParserInfo* pclOuter, const wchar_t* pszText,
                                   IExpOpExpression* piParent, IExpOpExpression* piRoot, eSQLELT eElement,
                                   unsigned long* pnPosition, CNACommand* pclCondition)
{
    // Positions are read against the outer query when one is given, otherwise against this query;
    // the running read position lives in the caller's pnPosition.
    CNAQueryWriter clWriter(*this, pclOuter != nullptr ? pclOuter : pclQuery, pszText, pnPosition);
    const bool bHaving = eElement == CNASqlElt::SQLELT_HAVING;
    // Any other element, no condition, an empty one or no query: only the tree is written, with no
    // joining.
    if ((eElement != CNASqlElt::SQLELT_WHERE && !bHaving) || pclCondition == nullptr || pclCondition->bIsEmpty() ||
        pclQuery == nullptr)
        return clWriter.bTree(piParent, piRoot, eElement);
    int bDone = 1;
    const long nStart = bHaving ? pclQuery->nGetHavingStart() : pclQuery->nGetWhereStart();
    // A positive start means the clause is present. Adding 5 or 6 copies through the keyword
    // itself: with WHERE at 30, the text up to 35 is copied, and " (" follows right after "WHERE".
    if (nStart > 0) {
        // WHERE ( tree) AND (condition); HAVING alike.
        clWriter.CopyTo(clWriter.nBound(nStart + (bHaving ? 6 : 5)));
        (void)bComplete(L" (", 2);
        bDone = clWriter.bTree(piParent, piRoot, eElement);
        if (!bDone)
            return 0;
        // Copies through the clause's last character, since the end position is inclusive and
        // CopyTo takes an exclusive bound. The original text behind the tree is therefore kept
        // before ") AND (".
        clWriter.CopyTo(clWriter.nBound((bHaving ? pclQuery->nGetHavingEnd() : pclQuery->nGetWhereEnd()) + 1));
        (void)bComplete(L") AND (", static_cast<unsigned long>(-1));
        bDone = bAdd(pclCondition, ADDMODE_SHARE);
        (void)bComplete(L")", 1);
    } else {
        // With no such clause, the text is copied up to the place a missing clause of this kind
        // takes, and the new keyword is written there.
        clWriter.CopyTo(_nGetClauseStart(pclQuery, eElement));
        (void)bComplete(bHaving ? L" HAVING " : L" WHERE ", static_cast<unsigned long>(-1));
        bDone = bAdd(pclCondition, ADDMODE_SHARE);
        (void)bComplete(L" ", 1);
    }
    // The bookkeeping is combined only when the condition keeps one; AND matches the AND that now
    // joins the two conditions in the text.
    if (bDone && pclCondition->pclGetColumnNullNoRef() != nullptr)
        bDone = bCombineColumnValuesNullSelected(static_cast<eNAOperator>(kAnd), pclCondition->pclGetColumnNullNoRef());
    return bDone;
}

// Writes one sub-tree on its own. The read position starts at the node's start, or at 0 when that
// start is not positive, so no text before the node is copied.
int CNACommand::bFormatSubExpression(CSQLParserInfo* pclQuery, IExpOpExpression* piNode, eSQLELT eElement)
{
    if (piNode == nullptr)
        return 1;
    const long nStart = piNode->stGetPosition().nStart;
    unsigned long nPosition = nStart > 0 ? static_cast<unsigned long>(nStart) : 0;
    CNAQueryWriter clWriter(*this, pclQuery, pclQuery != nullptr ? pclQuery->pszGetRequete() : nullptr, &nPosition);
    return clWriter.bTree(nullptr, piNode, eElement);
}

int CNACommand::bAddFilterExpression(CSQLParserInfo* pclFilter)
{
    // A missing filter yields 0, while a missing node in bFormatSubExpression yields 1.
    if (pclFilter == nullptr)
        return 0;
    return bFormatSubExpression(pclFilter, pclFilter->piGetWhereExpressionNoRef(), CNASqlElt::SQLELT_WHERE);
}

// --- Calculated items --------------------------------------------------------------------

int CNACommand::bFormatExpressionColonneCalculee(CSQLParserInfo* pclQuery, IInfoRubrique* piItem, eSQLELT eElement)
{
    if (piItem == nullptr)
        return 0;
    // The chain of items being expanded, this command's first: meeting one
    // of them again would expand it without end.
    for (const CNACommand* pcl = this; pcl != nullptr; pcl = pcl->m_pclExpandingParent) {
        if (pcl->m_piCurrentCalculatedItem == piItem) {
            CNAError::g_RaiseSiteError(m_pclError, NASite::kCommandCalculatedItemLoop, m_pclConnection, nullptr,
                                       nullptr, piItem->pszGetNom());
            return 0;
        }
    }
    m_bHostText = 1;
    IExpOpExpression* piExpression = piItem->piGetExpression();
    // An item with no parsed expression is written as its text, unchanged.
    if (piExpression == nullptr)
        return bComplete(piItem->pszGetTexte(), static_cast<unsigned long>(-1));
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    // A separate command writes the expansion, so the whole result can be wrapped in parentheses
    // and shared into this one. It inherits this command's option and parameter setting, and its
    // link back to this command lets the loop check above walk the whole chain.
    CNACommand* pclSub = pclDriver != nullptr ? pclDriver->pclAllocCommand(m_pclError, m_pclConnection) : nullptr;
    if (pclSub == nullptr) {
        _SetNoMemory(NASite::kCommandTextNoMemory);
        return 0;
    }
    // The reference taken here is released below on every path once allocation succeeded.
    REF_AddRef(pclSub);
    pclSub->m_pclExpandingParent = this;
    pclSub->m_piCurrentCalculatedItem = piItem;
    pclSub->m_nOption = m_nOption;
    pclSub->m_bParametersEnabled = m_bParametersEnabled;
    int bDone = pclSub->bFormatSubExpression(pclQuery, piExpression, eElement);
    if (bDone) {
        // In parentheses: the expression stands for one value wherever the
        // alias stood, whatever operators surround it.
        (void)bComplete(L"(", 1);
        bDone = bAdd(pclSub, ADDMODE_SHARE);
        (void)bComplete(L")", 1);
    }
    // Both links are cleared before the reference is released.
    pclSub->m_piCurrentCalculatedItem = nullptr;
    pclSub->m_pclExpandingParent = nullptr;
    REF_Release(pclSub);
    return bDone;
}

int CNACommand::bFormatExpressionColonneCalculee(CSQLParserInfo* pclQuery, const wchar_t* pszAlias, eSQLELT eElement)
{
    // An alias the query doesn't know returns 0 without raising an error.
    IInfoRubrique* piItem = pclQuery != nullptr ? pclQuery->piGetInfoRubriqueFromAlias(nullptr, pszAlias) : nullptr;
    return piItem != nullptr ? bFormatExpressionColonneCalculee(pclQuery, piItem, eElement) : 0;
}

// Writes the expansion into pcsText instead of into this command. pcsText is set from the separate
// command's whole text only on success, and left as it was on failure.
int CNACommand::bFormatExpressionColonneCalculee(CSQLParserInfo* pclQuery, IInfoRubrique* piItem, eSQLELT eElement,
                                                 CTString* pcsText)
{
    if (pcsText == nullptr)
        return 0;
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNACommand* pclInline = pclDriver != nullptr ? pclDriver->pclAllocCommand(m_pclError, m_pclConnection) : nullptr;
    if (pclInline == nullptr) {
        _SetNoMemory(NASite::kCommandTextNoMemory);
        return 0;
    }
    REF_AddRef(pclInline);
    // No place for parameters: the values stay in the text as written.
    pclInline->m_bParametersEnabled = 0;
    pclInline->m_nOption = m_nOption;
    // Linking to this command lets the loop check see the items this command is already expanding.
    pclInline->m_pclExpandingParent = this;
    const int bDone = pclInline->bFormatExpressionColonneCalculee(pclQuery, piItem, eElement);
    pclInline->m_pclExpandingParent = nullptr;
    if (bDone)
        pcsText->Set(pclInline->pszGetOriginalSQL());
    REF_Release(pclInline);
    return bDone;
}

// --- Columns of a condition ----------------------------------------------------------

int CNACommand::FormatExpressionItemName(const wchar_t* pszTable, const wchar_t* pszItem, INAItemDescription* piItem,
                                         eSQLELT eElement, eOPEXPRESSION eOperator)
{
    // When eGetFormatExpressionColonne returns 2 for this element, type and operator, the name is
    // written by _bFormatAndConvertItemInClause and its result returned. Otherwise the name is
    // written plainly and 1 returned.
    if (piItem != nullptr && eGetFormatExpressionColonne(eElement, piItem->eNAGetItemType(), eOperator, 0) == 2)
        return _bFormatAndConvertItemInClause(pszTable, pszItem, piItem, eElement, eOperator);
    _FormatExpressionItemName(pszTable, pszItem, piItem, eElement);
    return 1;
}

void CNACommand::_FormatTableAndItemName(const wchar_t* pszTable, const wchar_t* pszItem)
{
    CTString csName;
    // The table prefix and its dot are written only for a non-empty table name. A name the
    // connection fails to format is written as given.
    if (pszTable != nullptr && pszTable[0] != L'\0') {
        if (m_pclConnection == nullptr || !m_pclConnection->bFormatTableName(m_pclError, pszTable, &csName))
            csName.Set(pszTable);
        (void)bComplete(csName.pszGet(), static_cast<unsigned long>(-1));
        (void)bComplete(L".", 1);
    }
    if (m_pclConnection == nullptr || !m_pclConnection->bFormatItemName(m_pclError, pszItem, &csName))
        csName.Set(pszItem);
    (void)bComplete(csName.pszGet(), static_cast<unsigned long>(-1));
}

// --- Host clause lists ------------------------------------------------------------------

int CNACommand::bComplete(ISQLParserInformation* piClauses)
{
    if (piClauses == nullptr)
        return 1;
    // The host's list is written from the start of its own text, in non-WHERE form.
    return _bAddClause(piClauses->pclGetClauseList(), piClauses->pszGetRequete(), 0);
}

int CNACommand::_bAddClause(CTabValParser* pclList, const wchar_t* pszText, int bWhere)
{
    unsigned long nPosition = 0;
    return NA_bAddClauseFrom(*this, pclList, pszText, bWhere, &nPosition);
}

// Copies pszText, or its part from nFrom up to nStop, into the command. Each listed item is
// replaced by its formatted name and each entry by a parameter, in the order of their positions.
int NA_bAddClauseFrom(CNACommand& clCommand, CTabValParser* pclList, const wchar_t* pszText, int bWhere,
                      unsigned long* pnPosition, long nFrom, long nStop)
{
    unsigned long& nPosition = *pnPosition;
    CNAQueryWriter clWriter(clCommand, nullptr, pszText, pnPosition);
    const unsigned long nText = clWriter.nLength();
    // A negative nStop, or one at or beyond the text's length, means the whole text.
    const unsigned long n =
        nStop >= 0 && static_cast<unsigned long>(nStop) < nText ? static_cast<unsigned long>(nStop) : nText;
    const bool bPart = nFrom > 0 || n < nText;
    const uint32_t nParams = pclList != nullptr ? pclList->nNbParam : 0;
    const uint32_t nItems = pclList != nullptr ? pclList->nNbItem : 0;
    uint32_t p = 0;
    uint32_t i = 0;
    int bDone = 1;
    // Items and parameters merged by position (an item first at a tie).
    while (bDone && (p < nParams || i < nItems)) {
        // At equal starts the item goes first: an item and an entry both at 10 are written item,
        // then entry.
        const bool bItem = i < nItems && (p >= nParams || pclList->ppItems[i]->nStart <= pclList->ppEntries[p]->nStart);
        const long nStart = bItem ? pclList->ppItems[i]->nStart : pclList->ppEntries[p]->nStart;
        const long nLength = bItem ? pclList->ppItems[i]->nLength : pclList->ppEntries[p]->nLength;
        // When writing a part, entries starting outside nFrom up to n are passed over without
        // moving the read position. Entries with a negative start go on and fail the next check.
        if (bPart && nStart >= 0 && (nStart < nFrom || nStart >= static_cast<long>(n))) {
            // Another part of the text writes it, or drops it.
            ++(bItem ? i : p);
            continue;
        }
        // An entry behind the read position, one with a negative length, or one reaching past n
        // ends the whole write with a position error. For example, an item at 4 of length 3 moves
        // the position to 7, so an entry at 5 then fails.
        if (nStart < static_cast<long>(nPosition) || nLength < 0 || nStart + nLength > static_cast<long>(n))
            return clWriter.bPositionError();
        clWriter.CopyTo(static_cast<unsigned long>(nStart));
        if (bItem) {
            const CTabValParserItem& item = *pclList->ppItems[i++];
            if (bWhere)
                clCommand._FormatItemNameInWHEREClause(item.pszTable, item.pszItem, nullptr);
            else
                clCommand._FormatTableAndItemName(item.pszTable, item.pszItem);
        } else {
            const CTabValParserEntry& entry = *pclList->ppEntries[p++];
            bDone = clCommand.bAddParameter(&entry.clValue, OPEXP_NONE, entry.dwFlags, nullptr, L'\0', CNAParameter::NA_PARAM_IN);
        }
        // Skips the entry's own text, so that text is replaced rather than copied.
        clWriter.SkipTo(static_cast<unsigned long>(nStart + nLength));
    }
    // The rest of the text, up to n, is copied only when every entry was written.
    if (bDone)
        clWriter.CopyTo(n);
    return bDone;
}
