// The rows of a result held whole judged against a filter's condition in
// memory, by the in-memory indexes of the columns it compares.
#include "native/access/held_filter.h"

#include <cstdint>
#include <new>

#include "common/system/x_error.h"
#include "common/text/any.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/driver/error_object.h"
#include "native/model/cache_index.h"
#include "native/model/convert_variant.h"
#include "native/model/record_cache.h"
#include "native/model/sort_key.h"
#include "native/model/table_cache.h"
#include "native/model/table_cache_index.h"
#include "native/sql/condition.h"
#include "native/sql/filter.h"

CNAHeldFilter::CNAHeldFilter(CNAStatement* pclStatement, CNATableCache* pclTableCache, CNARecordCache* pclCache)
    : m_pclStatement(pclStatement), m_pclTableCache(pclTableCache), m_pclCache(pclCache)
{
}

CNAHeldFilter::~CNAHeldFilter()
{
    for (const stIndex& index : m_indexes)
        index.pclIndex->dwRelease();
}

int CNAHeldFilter::bApply(CNAExpression* pclCondition)
{
    if (pclCondition == nullptr || m_pclCache == nullptr)
        return 1;
    // Judged first, marked after: the indexes read the rows as they came.
    const int nRows = m_pclCache->nGetRowCount();
    std::vector<uint8_t> out;
    try {
        out.assign(static_cast<size_t>(nRows > 0 ? nRows : 0), 0);
    } catch (const std::bad_alloc&) {
        if (m_pclStatement != nullptr && m_pclStatement->pclGetErrorNoRef() != nullptr)
            m_pclStatement->pclGetErrorNoRef()->pclGetXError()->SetErrorNoMemory();
        return 0;
    }
    for (int nRow = 0; nRow < nRows; ++nRow) {
        if (m_pclCache->eGetRecordState(nRow) != NA_RS_PRESENT)
            continue;
        const int nIn = _nJudge(pclCondition, nRow);
        if (nIn < 0)
            return 0;
        out[static_cast<size_t>(nRow)] = nIn == 0;
    }
    for (int nRow = 0; nRow < nRows; ++nRow) {
        if (out[static_cast<size_t>(nRow)] != 0)
            m_pclCache->SetRecordState(nRow, NA_RS_DELETED);
    }
    return 1;
}

int CNAHeldFilter::_nJudge(CNAExpression* pclNode, int nRow)
{
    switch (pclNode->eGetOperator()) {
    case NA_OP_TRUE:
        return 1;
    case NA_OP_FALSE:
        return 0;
    case NA_OP_AND:
    case NA_OP_OR: {
        CNAExpression* pclLeft = pclNode->pclGetLeftNoRef();
        CNAExpression* pclRight = pclNode->pclGetRightNoRef();
        if (pclLeft == nullptr || pclRight == nullptr)
            return _nRefuse();
        const int nLeft = _nJudge(pclLeft, nRow);
        const bool bAnd = pclNode->eGetOperator() == NA_OP_AND;
        // The other side decides only when this one does not.
        if (nLeft < 0 || nLeft == (bAnd ? 0 : 1))
            return nLeft;
        return _nJudge(pclRight, nRow);
    }
    case NA_OP_EQ:
    case NA_OP_NE:
    case NA_OP_GT:
    case NA_OP_GE:
    case NA_OP_LT:
    case NA_OP_LE:
    case NA_OP_IS_NULL:
    case NA_OP_IS_NOT_NULL:
        return _nJudgeLeaf(pclNode, nRow);
    default:
        // A condition the host parsed (its SQL is the server's to read), a
        // NOT (its NULL rows are neither in nor out).
        return _nRefuse();
    }
}

int CNAHeldFilter::_nJudgeLeaf(CNAExpression* pclLeaf, int nRow)
{
    CNAColumn* pclColumn = pclLeaf->pclGetColumnNoRef();
    if (pclColumn == nullptr || pclLeaf->pclGetServerLiteralNoRef() != nullptr)
        return _nRefuse();
    CIndexItem* pclIndex = _pclIndexOf(pclColumn);
    if (pclIndex == nullptr)
        return -1;
    CAny clNull;
    clNull.SetNull();
    int nNull = 0;
    if (!pclIndex->bCompareRowWith(nRow, clNull, CNASortKey::kValueRecord, &nNull))
        return _nRefuse();
    const eNAOperator eOp = pclLeaf->eGetOperator();
    if (eOp == NA_OP_IS_NULL || eOp == NA_OP_IS_NOT_NULL)
        return (nNull == 0) == (eOp == NA_OP_IS_NULL) ? 1 : 0;
    CAny clGiven;
    const CNAConvertVariant* pclValue = pclLeaf->pclGetValueNoRef();
    if (pclValue == nullptr || !pclValue->bGetValue(&clGiven))
        clGiven.SetNull();
    // Compared as the rows came: a text the connection carried with '?'
    // for what it lacks is met by a bound taken alike.
    CAny clRowForm;
    const CAny& clValue = m_pclStatement != nullptr ? *m_pclStatement->pclValueAsRowsHoldIt(pclColumn, &clGiven, &clRowForm)
                                                    : clGiven;
    const bool bValueNull = CNASortKey::s_bIsNull(clValue);
    // A NULL upper bound that includes it is no bound, as its SQL drops it.
    if (bValueNull && eOp == NA_OP_LE)
        return 1;
    // A NULL row meets a comparison with a value only where its SQL keeps
    // the NULL rows; against NULL, the rows compare as the index orders them
    // (NULL first), as the SQL of such a bound takes them.
    if (nNull == 0 && !bValueNull) {
        CNAConnectionDescription* pclConnection = m_pclStatement != nullptr ? m_pclStatement->pclGetConnectionNoRef()
                                                                             : nullptr;
        return eOp != NA_OP_NE && pclLeaf->bNullRowsKept(pclConnection) ? 1 : 0;
    }
    if (pclLeaf->bIsGenerique() && !bValueNull) {
        // A text's prefix: LIKE for = and <>, its bounds for the others.
        if (eOp == NA_OP_EQ || eOp == NA_OP_NE) {
            int bMatch = 0;
            if (!pclIndex->bRowMatches(nRow, clValue, 1, &bMatch))
                return _nRefuse();
            return (bMatch != 0) == (eOp == NA_OP_EQ) ? 1 : 0;
        }
        const bool bLow = eOp == NA_OP_GT || eOp == NA_OP_GE;
        int nOrder = 0;
        if (!pclIndex->bCompareRowWith(nRow, clValue, bLow ? CNASortKey::kLowBound : CNASortKey::kHighBound,
                                       &nOrder))
            return _nRefuse();
        return (bLow ? nOrder > 0 : nOrder < 0) ? 1 : 0;
    }
    int nOrder = 0;
    if (!pclIndex->bCompareRowWith(nRow, clValue, CNASortKey::kValueRecord, &nOrder))
        return _nRefuse();
    switch (eOp) {
    case NA_OP_EQ:
        return nOrder == 0 ? 1 : 0;
    case NA_OP_NE:
        return nOrder != 0 ? 1 : 0;
    case NA_OP_GT:
        return nOrder > 0 ? 1 : 0;
    case NA_OP_GE:
        return nOrder >= 0 ? 1 : 0;
    case NA_OP_LT:
        return nOrder < 0 ? 1 : 0;
    default:
        return nOrder <= 0 ? 1 : 0;
    }
}

CIndexItem* CNAHeldFilter::_pclIndexOf(CNAColumn* pclColumn)
{
    for (const stIndex& index : m_indexes) {
        if (index.pclColumn == pclColumn)
            return index.pclIndex->pclGetIndexNoRef();
    }
    if (m_pclTableCache == nullptr)
        return nullptr;
    CNATableCacheIndex* pclIndex = m_pclTableCache->pclGetIndexOver(m_pclCache, m_pclStatement, pclColumn);
    if (pclIndex == nullptr)
        return nullptr;
    pclIndex->dwAddRef();
    try {
        m_indexes.push_back({pclColumn, pclIndex});
    } catch (...) {
        pclIndex->dwRelease();
        return nullptr;
    }
    return pclIndex->pclGetIndexNoRef();
}

int CNAStatement::bFilterHeldRows(CNATableCache* pclTableCache)
{
    if (!bExistFilter() || m_pclRecordCache == nullptr)
        return 1;
    CNAHeldFilter clFilter(this, pclTableCache, m_pclRecordCache);
    if (clFilter.bApply(m_pclFilter->pclGetExpressionNoRef(0)))
        return 1;
    // A failure that set no error of its own (no index could be made over
    // the column) is told as a filter not judged, never as 0 alone.
    if (clFilter.bRefused() || m_pclError == nullptr || m_pclError->eGetErrorType() == NA_ERR_NONE)
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kFilterNotJudged, pclGetConnectionNoRef(),
                                   _pszLogicalName(), pszGetSearchItemName());
    return 0;
}
