// The SELECT of a browse: its text built by the statement, its row limit
// (the rows one execution asks the server for) chosen by the data access,
// then its execution and the record cache the flags ask for.
#include "common/text/str_compare.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/item_rules.h"
#include "native/model/item_type.h"
#include "native/model/na_data_source_description.h"
#include "native/model/na_item_description.h"
#include "native/model/table_cache.h"
#include "native/sql/command.h"
#include "native/sql/sql_parser_info.h"

namespace {

constexpr uint32_t kQueryAsWritten = 4;
constexpr uint32_t kQueryWithJoin = 0x80000000u;
constexpr uint32_t kQueryInternal = 0x80;
// The connection's cache size when "VX Cache Size" was not given.
constexpr int64_t kCacheSizeNotGiven = -2;

bool bFloatingPoint(INAItemDescription* piItem)
{
    const eNA_ITEMTYPE eType = piItem->eNAGetItemType();
    return eType == NA_IT_R4 || eType == NA_IT_R8;
}

}  // namespace

int CNADataAccess::bHPrepareRequeteCalled() const
{
    return m_bQuery && m_pclSourceQuery != nullptr && m_pclSourceQuery->bHPrepareRequeteCalled();
}

int CNADataAccess::bQueryResultsetLimited()
{
    return m_bQuery && (m_dwQueryMode & kQueryAsWritten) == 0 && m_pclSourceQuery != nullptr &&
           m_pclSourceQuery->bQueryResultsetLimited(m_pclConnection);
}

int CNADataAccess::_bResultHeldWhole()
{
    return bRequeteSansCorrection() || bQueryResultsetLimited();
}

int CNADataAccess::_bKeepsHeldRows()
{
    return m_bQuery && _bResultHeldWhole() && !m_bHeldRowsWritten && m_pclLatestFilter == nullptr &&
           m_pclTableCache != nullptr &&
           m_pclTableCache->bFilterEquals(nullptr) && m_pclTableCache->pclGetCompleteCacheNoRef() != nullptr;
}

int CNADataAccess::_bOwnOrderReadWhole(NA_WRITEPARSEFLAGS nFlags)
{
    return m_bQuery && (m_dwQueryMode & (kQueryAsWritten | kQueryWithJoin)) == 0 && !bQueryResultsetLimited() &&
           (nFlags & NAParseFlag::kQueryOrder) != 0 && m_pclSourceQuery != nullptr &&
           !m_pclSourceQuery->bOrderByOutputItemsOnly();
}

int CNADataAccess::_bEnableRecordLimit(const wchar_t* pszItem)
{
    if (m_piSource == nullptr)
        return 0;
    if (pszItem != nullptr && pszItem[0] != 0) {
        INAItemDescription* piItem = m_piSource->piNAGetItem(pszItem);
        if (piItem != nullptr) {
            // A floating-point value read back is no exact bound for the
            // block that follows.
            const int bFloat = bFloatingPoint(piItem);
            // A unique key the server lets rows leave NULL (or a part of it)
            // does not tell them apart: no next block goes on after such a
            // row, and the result is read whole as for a table without one.
            const int bUnique = NA_bUniqueNotNull(piItem);
            piItem->nExternalRelease();
            if (bFloat)
                return 0;
            if (bUnique)
                return 1;
        }
    }
    INAItemDescription* piBest = m_piSource->piGetBestParseItemDesc();
    if (piBest == nullptr)
        return 0;
    int bEnable = NA_bUniqueNotNull(piBest);
    const unsigned nItems = m_piSource->nGetNumItems();
    for (unsigned i = 0; bEnable && i < nItems; ++i) {
        INAItemDescription* piItem = m_piSource->piNAGetItem(i);
        if (piItem == nullptr)
            continue;
        const bool bBest = piItem == piBest || STR_nCompareW(piItem->pszGetName(), piBest->pszGetName(), 3) == 0;
        if (!bBest && bFloatingPoint(piItem))
            bEnable = 0;
        piItem->nExternalRelease();
        if (bBest)
            break;
    }
    piBest->nExternalRelease();
    return bEnable;
}

int CNADataAccess::bBuildSelect(CNACommand* pclCommand, CNAStatement* pclStatement, const wchar_t* pszItem,
                                int bForward, NA_WRITEPARSEFLAGS nFlags, long* pllCount)
{
    if (pclCommand == nullptr || pclStatement == nullptr)
        return 0;
    pclCommand->SetQueryKind(NA_QUERY_SELECT);
    pclStatement->ResetQuery();
    CNACommand* pclWhere = pclAllocCommand(m_pclError);
    if (pclWhere == nullptr)
        return 0;
    REF_AddRef(pclWhere);
    // A result held whole is sent as its text stands, nothing of a search's
    // or a filter's behind it: the rows are judged in memory once read
    // (_bOpenStatement).
    const int bHeld = m_bQuery && bQueryResultsetLimited();
    const int bBuilt = (bHeld || pclStatement->bGetClauseWHERE(pclWhere)) &&
                       pclStatement->bBuildQuerySELECT(pclCommand, nFlags, pszItem, bForward, pclWhere);
    REF_Release(pclWhere);
    if (!bBuilt)
        return 0;

    if (m_bQuery && ((m_dwQueryMode & (kQueryAsWritten | kQueryWithJoin)) != 0 || bQueryResultsetLimited()))
        return 1;
    // The next block goes on after the values of the browse item and the
    // unique key: in the query's own order that holds only where each of
    // its ORDER BY elements is such an item (an expression, a COLLATE, is
    // not). Else the result is read whole.
    if (_bOwnOrderReadWhole(nFlags))
        return 1;
    if (!_bEnableRecordLimit(pszItem))
        return 1;
    int64_t llLimit = m_pclConnection != nullptr ? m_pclConnection->llGetCacheSize() : kCacheSizeNotGiven;
    if (llLimit == kCacheSizeNotGiven)
        llLimit = CNADriver::s_pclDriver != nullptr ? CNADriver::s_pclDriver->llGetDefaultCacheSize() : -1;
    int64_t llOffset = -1;
    if (llLimit > 0 && pllCount != nullptr && *pllCount > 0 && *pllCount >= llLimit) {
        // A long move lands in the last rows of the block: the server skips
        // the rows before them.
        const int64_t llCount = llLimit <= 20 ? llLimit / 3 + 1 : 10;
        llOffset = *pllCount - llCount;
        *pllCount = llCount;
    }
    pclCommand->SetLimit(llLimit, llOffset);
    return 1;
}

int CNADataAccess::_bOpenStatement(CNAStatement* pclStatement, const wchar_t* pszItem, int bForward,
                                   NA_WRITEPARSEFLAGS nFlags, long* pllCount, eNA_ST_PREPARE ePrepare)
{
    CNACommand* pclCommand = pclAllocCommand(m_pclError);
    if (pclCommand == nullptr)
        return 0;
    REF_AddRef(pclCommand);
    // A result its table cache takes whole (no block of rows) is held once.
    // A query sent as written (or bounded by its own LIMIT) is streamed into
    // the cache at its execution, the client library keeping no copy of its
    // own (data_access_query.cpp does the same at the query's execution).
    // The execution object's result stays the client library's, read as it
    // is, until a browse by another item needs it in the cache
    // (CNAStatement::pclGetFullRecordCache).
    int bResult = bBuildSelect(pclCommand, pclStatement, pszItem, bForward, nFlags, pllCount);
    const bool bTableCacheParse = m_bQuery && m_pclTableCache != nullptr &&
                                  (nFlags & (NAParseFlag::kNoRecordCache | NAParseFlag::kForwardOnly)) == 0 &&
                                  ((nFlags & NAParseFlag::kContinueLastQuery) != 0 || bRequeteSansCorrection() ||
                                   bQueryResultsetLimited());
    const bool bWhole = bResult && bTableCacheParse && pclCommand->llGetLimit() <= 0 &&
                        (m_dwQueryMode & kQueryInternal) == 0;
    const bool bStreamed = bWhole && (bRequeteSansCorrection() || bQueryResultsetLimited());
    // Nor is a filter on a result held whole judged but on the rows read
    // into the table cache.
    if (bResult && !bStreamed && m_bQuery && bQueryResultsetLimited() && pclStatement->bExistFilter()) {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kFilterNotJudged, m_pclConnection,
                                   pszGetLogicalName(), pszItem);
        bResult = 0;
    }
    // A held text whose sending is not repeatable is read again from the
    // rows of its run, nothing sent (data_access_run_rows.cpp).
    CNARecordCache* pclRunRows = bStreamed ? _pclRunRows() : nullptr;
    if (bResult && pclRunRows != nullptr)
        pclStatement->CloseForNewRows();
    else
        bResult = bResult && (!bStreamed || pclStatement->bSetResultStreamed(1)) &&
                  pclStatement->bExecute(nFlags, ePrepare);
    if (bResult) {
        if ((nFlags & (NAParseFlag::kNoRecordCache | NAParseFlag::kForwardOnly)) != 0)
            pclStatement->EnableCache(0);
        else if (m_bQuery && ((nFlags & NAParseFlag::kContinueLastQuery) != 0 || bRequeteSansCorrection() ||
                              bQueryResultsetLimited())) {
            // A filter on a result held whole keeps the rows it takes.
            if (m_pclTableCache != nullptr)
                bResult = m_pclTableCache->bSetStatementParse(pclStatement) &&
                          (!bStreamed || ((pclRunRows != nullptr ? pclStatement->bReadRowsHeld(pclRunRows)
                                                                 : pclStatement->bReadResultIntoCache()) &&
                                          pclStatement->bFilterHeldRows(m_pclTableCache)));
            if (bResult && bStreamed && pclRunRows == nullptr)
                _KeepRunRows(pclStatement);
            if (bResult && bWhole && !bStreamed && m_pclTableCache->bIsStatementParse(pclStatement))
                pclStatement->EnableCache(0);
        } else if (pclStatement->bDefaultParseNeedRecordCache())
            pclStatement->EnableCache(1);
    }
    if (bStreamed && pclRunRows == nullptr)
        (void)pclStatement->bSetResultStreamed(0);
    REF_Release(pclCommand);
    return bResult;
}
