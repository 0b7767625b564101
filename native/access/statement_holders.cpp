// The statement's search and filter: made on first use for its error object
// and connection, swapped with their references, activated and cancelled;
// and the user search that judges the found state.
#include <cwchar>
#include <new>
#include <cwctype>
#include <string>

#include "common/text/cp1252.h"
#include "native/access/data_access.h"
#include "native/access/held_references.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/wide_text_value.h"
#include "native/model/column.h"
#include "native/model/na_data_source_description.h"
#include "native/model/record.h"
#include "native/model/year_value.h"
#include "native/model/na_item_description.h"
#include "native/model/write_plan.h"
#include "native/model/zl_type_groups.h"
#include "native/sql/filter.h"

#include "native/sql/search.h"

namespace {

// The item of the data source under that name, with an external reference
// for the caller, or null.
INAItemDescription* piFindItem(INADataSourceDescription* piSource, const wchar_t* pszItem)
{
    if (piSource == nullptr || pszItem == nullptr)
        return nullptr;
    return piSource->piNAGetItem(pszItem);
}

// The searched value as the rows of a connection without Unicode hold it:
// what code page 1252 lacks as '?', as the server sent it. False leaves the
// value as it is (not a wide text, or a connection that carries Unicode).
bool bNarrowedSearch(const CNAConnectionDescription* pclConnection, const CAny* pclValue, CAny* pclNarrowed)
{
    if (pclConnection == nullptr || pclConnection->nGetClientTextCodePage() == 65001 || pclValue == nullptr ||
        pclValue->bIsNull() || !NA_bWideStringCode(pclValue->nGetTypeCode()))
        return false;
    CAny clCopy;
    clCopy = *pclValue;
    const wchar_t* pszText = NA_pszWideTextOf(&clCopy);
    if (pszText == nullptr || STR_bIsCp1252(pszText))
        return false;
    std::wstring sText(pszText);
    for (wchar_t& c : sText)
        if (!STR_bIsCp1252(c))
            c = L'?';
    return NA_bSetWideText(pclNarrowed, pclValue->nGetTypeCode(), sText.c_str(), static_cast<long>(sText.size())) != 0;
}

// The searched value in the form the rows held in memory have, where the
// host's text is not it: a binary column's bytes are the text as a binary
// item takes it and the server's condition gets it (code page 1252, what it
// lacks as '?'), never the wide text's own units; a YEAR column's rows are
// dates, so its four digits stand for the first of January of the year
// (0000 the zero date). False leaves the value as it is.
bool bSearchInRowForm(const CNAColumn* pclColumn, const CAny* pclValue, CAny* pclOut)
{
    if (pclColumn == nullptr || pclValue == nullptr || pclValue->bIsNull() ||
        !NA_bStringCode(pclValue->nGetTypeCode()))
        return false;
    CAny clCopy;
    clCopy = *pclValue;
    const wchar_t* pszText = NA_pszWideTextOf(&clCopy);
    if (pszText == nullptr)
        return false;
    const eNA_ITEMTYPE eType = pclColumn->eNAGetItemType();
    if (NA_bYearColumn(pclColumn)) {
        if (std::wcslen(pszText) != 4 || std::wcsspn(pszText, L"0123456789") != 4)
            return false;
        const std::wstring sDate = std::wcscmp(pszText, L"0000") == 0 ? L"00000000" : std::wstring(pszText) + L"0101";
        return NA_bSetWideText(pclOut, ZLTYPE_DSTRW, sDate.c_str(), static_cast<long>(sDate.size())) != 0;
    }
    if (eType != NA_IT_BINAIRE && eType != NA_IT_MEMOBINAIRE && eType != NA_IT_MEMOBINAIRE4)
        return false;
    // A BIT compares as the number its bytes make, whatever the text.
    const INAItemDescription* piItem = pclColumn->piGetItemNoRef();
    const wchar_t* pszType = piItem != nullptr ? piItem->pszGetDBType() : nullptr;
    if (pszType == nullptr || (std::towlower(static_cast<wint_t>(pszType[0])) == L'b' &&
                                   std::towlower(static_cast<wint_t>(pszType[1])) == L'i'))
        return false;
    std::string sBytes;
    for (const wchar_t* p = pszText; *p != 0; ++p)
        sBytes += STR_ToCP1252(*p, '?', nullptr);
    (void)pclOut->SetBIN(reinterpret_cast<const unsigned char*>(sBytes.data()),
                         static_cast<unsigned long>(sBytes.size()));
    return true;
}

// The column's type keyword as the server names it, in lower case
// ("datetime" of "DATETIME(1)"); empty without one.
std::wstring TypeKeyword(const CNAColumn* pclColumn)
{
    const INAItemDescription* piItem = pclColumn->piGetItemNoRef();
    const wchar_t* pszType = piItem != nullptr ? piItem->pszGetDBType() : nullptr;
    std::wstring sKeyword;
    for (; pszType != nullptr && std::iswalpha(static_cast<wint_t>(*pszType)); ++pszType)
        sKeyword += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*pszType)));
    return sKeyword;
}

constexpr int kMySQL = 5;

// A searched value the server's comparison takes for another one, as that
// one, where the rows' items show it so (the server's condition, the rows
// held in memory and the found state then agree). False leaves the value as
// it is.
// - A complete time (HHMMSSmmm) or date-time (AAAAMMJJHHMMSSmmm) in a column
//   that keeps fewer fraction digits than the item's three: the server's =
//   takes the literal as a write would store it (cut, or rounded where the
//   session's sql_mode says so), so 10:00:00.5 finds the TIME(0) that
//   holds 10:00:00, the value the row's item shows. The server is asked (a
//   CAST to the column's type); without an answer the value stays.
// - NULL in a DATE that takes no NULL: the server's IS NULL finds its zero
//   dates there, which the item reads as the date 00000000, so the search is
//   one of that date (and the rows after them are the dates that follow).
bool bSearchAsServerTakesIt(CNAConnectionDescription* pclConnection, const CNAColumn* pclColumn,
                            const CAny* pclValue, CAny* pclOut)
{
    if (pclConnection == nullptr || pclConnection->nGetDBKind() != kMySQL || pclColumn == nullptr ||
        pclValue == nullptr || pclColumn->bIsComposedKey() || pclColumn->eGetTypeColonne() != 0)
        return false;
    const eNA_ITEMTYPE eType = pclColumn->eNAGetItemType();
    // Only a date's, a time's or a date-time's value is taken for another:
    // any other item's type is not read.
    if (eType != NA_IT_DATE8 && eType != NA_IT_HEURE && eType != NA_IT_DATETIME)
        return false;
    // A query's result may not name the type: its item's says it.
    const std::wstring sKeyword = TypeKeyword(pclColumn);
    if (pclValue->bIsNull()) {
        if (eType != NA_IT_DATE8 || !(sKeyword.empty() || sKeyword == L"date") || pclColumn->bIsNullableOnDataBase())
            return false;
        return NA_bSetWideText(pclOut, ZLTYPE_DSTRW, L"00000000", 8) != 0;
    }
    const bool bTime = eType == NA_IT_HEURE && (sKeyword.empty() || sKeyword == L"time");
    const bool bDateTime =
        eType == NA_IT_DATETIME && (sKeyword.empty() || sKeyword == L"datetime" || sKeyword == L"timestamp");
    const int nFraction = pclColumn->nGetDecimalPart();
    if ((!bTime && !bDateTime) || nFraction < 0 || nFraction > 2)
        return false;
    CAny clText;
    clText = *pclValue;
    const wchar_t* pszText = NA_pszWideTextOf(&clText);
    const size_t nLength = bTime ? 9 : 17;
    if (pszText == nullptr || std::wcslen(pszText) != nLength || std::wcsspn(pszText, L"0123456789") != nLength)
        return false;
    const std::wstring sDigits(pszText);
    if (sDigits.find_first_not_of(L'0', nLength - 3 + static_cast<size_t>(nFraction)) == std::wstring::npos)
        return false;
    const std::wstring sTime = sDigits.substr(nLength - 9, 2) + L":" + sDigits.substr(nLength - 7, 2) + L":" +
                               sDigits.substr(nLength - 5, 2) + L"." + sDigits.substr(nLength - 3, 3);
    const std::wstring sAs = L" AS " + std::wstring(bTime ? L"TIME(" : L"DATETIME(") + std::to_wstring(nFraction) + L"))";
    const std::wstring sSQL =
        bTime ? L"SELECT TIME_FORMAT(CAST('" + sTime + L"'" + sAs + L", '%H%i%s%f')"
              : L"SELECT DATE_FORMAT(CAST('" + sDigits.substr(0, 4) + L"-" + sDigits.substr(4, 2) + L"-" +
                    sDigits.substr(6, 2) + L" " + sTime + L"'" + sAs + L", '%Y%m%d%H%i%s%f')";
    // The driver's own question: its refusal is no error of the host's.
    CNAError* pclQuiet = new (std::nothrow) CNAError;
    if (pclQuiet == nullptr)
        return false;
    pclQuiet->AddRef();
    CTString csStored;
    const int bAnswered = pclConnection->bGetRequestedValueString(pclQuiet, &csStored, 0, sSQL.c_str());
    pclQuiet->nRelease();
    // The digits of the item (microseconds cut to milliseconds); NULL (an
    // invalid date) or a time beyond two digits of hours leaves the value.
    const wchar_t* pszStored = csStored.pszGet();
    if (!bAnswered || pszStored == nullptr || std::wcslen(pszStored) != nLength + 3 ||
        std::wcsspn(pszStored, L"0123456789") != nLength + 3)
        return false;
    return NA_bSetWideText(pclOut, ZLTYPE_DSTRW, pszStored, static_cast<long>(nLength)) != 0;
}

}  // namespace

CNARecherche* CNAStatement::pclAllocRecherche()
{
    return new (std::nothrow) CNARecherche(m_pclError, pclGetConnectionNoRef());
}

CNAFilter* CNAStatement::pclAllocFilter()
{
    return new (std::nothrow) CNAFilter(m_pclError, pclGetConnectionNoRef());
}

void CNAStatement::_SetRecherche(CNARecherche* pclRecherche)
{
    NA_ReplaceHeld(m_pclRecherche, pclRecherche);
}

CNARecherche* CNAStatement::pclGetRecherche()
{
    if (m_pclRecherche == nullptr)
        _SetRecherche(pclAllocRecherche());
    if (m_pclRecherche != nullptr)
        REF_AddRef(m_pclRecherche);
    return m_pclRecherche;
}

int CNAStatement::bExistRechercheObject() const
{
    return m_pclRecherche != nullptr && m_pclRecherche->nGetState() != 0;
}

void CNAStatement::DesactivateRecherche()
{
    if (m_pclRecherche != nullptr)
        m_pclRecherche->Desactivate();
}

void CNAStatement::AnnuleRecherche()
{
    if (m_pclRecherche == nullptr)
        return;
    m_pclRecherche->Cancel();
    // The user's search a re-positioning kept answers the found state.
    if (m_pclRecherche->pclGetKeptSearchNoRef() != nullptr)
        m_pclRecherche->pclGetKeptSearchNoRef()->Cancel();
}

CNARecherche* CNAStatement::pclGetUserRechercheNoRef() const
{
    // An internal search (a return to a position saved outside a search)
    // judges the found state on the row read: no search of the user's
    // stays in force.
    if (m_pclRecherche == nullptr || m_bInternalSearch)
        return nullptr;
    CNARecherche* pclUser = m_pclRecherche->pclGetKeptSearchNoRef();
    if (pclUser == nullptr && m_pclRecherche->nGetState() != 0)
        pclUser = m_pclRecherche;
    return pclUser;
}

CNARecherche* CNAStatement::pclTakeUserRecherche()
{
    CNARecherche* pclUser = pclGetUserRechercheNoRef();
    if (pclUser == nullptr)
        return nullptr;
    REF_AddRef(pclUser);
    // The user's search is kept aside whole (its continuations serve once
    // its rows run out): the statement takes a search of its own.
    if (pclUser == m_pclRecherche)
        _SetRecherche(pclAllocRecherche());
    return pclUser;
}

void CNAStatement::AnnuleRechercheUser()
{
    m_clUserSearch.CancelUserSearch();
    if (!m_bInternalSearch)
        AnnuleRecherche();
}

void CNAStatement::DesactivateRechercheUserAndInternal()
{
    m_clUserSearch.CancelUserSearch();
    DesactivateRecherche();
    m_bInternalSearch = 0;
}

int CNAStatement::bSetContinueParcours(eNA_PARSEDIRECTION eDirection)
{
    return m_pclRecherche != nullptr && m_pclRecherche->bSetContinueParcours(static_cast<int>(eDirection));
}

int CNAStatement::_bSetRecherche(INAItemDescription* piItem, const CAny* pclValue, eNA_PARSEDIRECTION eDirection,
                                 int bExact)
{
    CNARecherche* pclRecherche = pclGetRecherche();
    if (pclRecherche == nullptr)
        return 0;
    const int bDone = pclRecherche->bSetRecherche(m_pclCurrentRecord, piItem, pclValue, eDirection, bExact, 0);
    REF_Release(pclRecherche);
    return bDone;
}

const CAny* CNAStatement::pclValueAsRowsHoldIt(const CNAColumn* pclColumn, const CAny* pclValue,
                                               CAny* pclScratch) const
{
    if (bSearchInRowForm(pclColumn, pclValue, pclScratch) ||
        bNarrowedSearch(pclGetConnectionNoRef(), pclValue, pclScratch))
        return pclScratch;
    return pclValue;
}

int CNAStatement::bSetUserSearch(const wchar_t* pszItem, const CAny* pclValue, eNA_PARSEDIRECTION eDirection,
                                 int bExact)
{
    INAItemDescription* piItem = piFindItem(m_piDataSource, pszItem);
    if (piItem == nullptr) {
        // As a browse by the item refuses it, never a failure without error.
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kOrderItemUnknown, pclGetConnectionNoRef(),
                                   _pszLogicalName(), pszItem, pszItem != nullptr ? pszItem : L"");
        return 0;
    }
    // Rows held in memory, and the found state, compare with the value as
    // the rows came; the server's condition takes it as given (the
    // connection narrows it alike).
    const CNAColumn* pclColumn = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetColumnNoRef(piItem) : nullptr;
    CAny clRowForm;
    const CAny* pclKept = pclValueAsRowsHoldIt(pclColumn, pclValue, &clRowForm);
    // A value the server takes for another is searched as that one, on the
    // server too.
    CAny clTaken;
    if (bSearchAsServerTakesIt(pclGetConnectionNoRef(), pclColumn, pclValue, &clTaken))
        pclKept = pclValue = &clTaken;
    m_clUserSearch.SetUserSearch(piItem, pclKept, bExact ? 0 : CNAUserSearch::kGeneric);
    m_bInternalSearch = 0;
    m_bSearchOfNextBlock = 0;
    const int bDone = _bSetRecherche(piItem, pclValue, eDirection, bExact);
    piItem->nExternalRelease();
    (void)bSetParseNeedUpdate(NA_PNU_NONE, -1);
    return bDone;
}

// --- Filter -------------------------------------------------------------------

void CNAStatement::_SetFilter(CNAFilter* pclFilter)
{
    NA_ReplaceHeld(m_pclFilter, pclFilter);
}

void CNAStatement::_SetFilter(CNAFilterSave* pclSave)
{
    if (pclSave == nullptr)
        return;
    _SetFilter(pclSave->pclGetFilterNoRef());
    if (m_pclFilter != nullptr)
        m_pclFilter->ActivateFilter(pclSave->bFilterWasActive());
}

CNAFilter* CNAStatement::_pclGetFilter()
{
    if (m_pclFilter == nullptr)
        _SetFilter(pclAllocFilter());
    return m_pclFilter;
}

CNAFilter* CNAStatement::pclGetFilter() const
{
    if (m_pclFilter != nullptr)
        REF_AddRef(m_pclFilter);
    return m_pclFilter;
}

int CNAStatement::bExistFilter() const
{
    return m_pclFilter != nullptr && m_pclFilter->bIsFilterActive();
}

CNAFilter* CNAStatement::pclActivateFilter()
{
    CNAFilter* pclFilter = _pclGetFilter();
    if (pclFilter != nullptr)
        pclFilter->ActivateFilter(1);
    return pclFilter;
}

void CNAStatement::DesactivateFilter()
{
    if (m_pclFilter != nullptr)
        m_pclFilter->ActivateFilter(0);
}

int CNAStatement::bSetFilter(const wchar_t* pszItem, const CAny* pclMin, int bMinIncluded, const CAny* pclMax,
                             int bMaxIncluded, ISQLParserInformation* piCondition)
{
    INAItemDescription* piItem = piFindItem(m_piDataSource, pszItem);
    if (piItem == nullptr)
        return 0;
    // A filter another holder shares (a saved filter, a position) stays as
    // it is: this parse gets a new one.
    if (m_pclFilter != nullptr && m_pclFilter->m_dwRefCount >= 2)
        _SetFilter(static_cast<CNAFilter*>(nullptr));
    CNAFilter* pclFilter = _pclGetFilter();
    int bDone = 0;
    // A query held whole under its own LIMIT is browsed by an item in the
    // item's ascending order, whatever its ORDER BY: its bounds come so.
    const int bAscending = m_pclDataAccess != nullptr && m_pclDataAccess->bQueryResultsetLimited();
    if (pclFilter != nullptr)
        bDone = pclFilter->bSetFilter(m_pclCurrentRecord, piItem, pclMin, bMinIncluded, pclMax, bMaxIncluded,
                                      piCondition, 0, bAscending);
    piItem->nExternalRelease();
    return bDone;
}

// --- Condition on the current row -------------------------------------

int CNAStatement::_bAddWHERECurrentRecord(CNACommand* pclCommand, int bAddWhere, const CColumnArray* pclColumns,
                                          int bExact, CTString* pcsInexactItem)
{
    if (pclCommand == nullptr || m_pclDataAccess == nullptr)
        return 0;
    CNARecherche* pclSearch = pclAllocRecherche();
    if (pclSearch == nullptr)
        return 0;
    REF_AddRef(pclSearch);
    INAItemDescription* piItem = m_pclDataAccess->piGetBestParseItemDesc();
    // A key the record reads NULL names the row by the server's value the
    // row keeps of it, whatever item the browse goes by.
    CNAColumn* pclKeptKey = nullptr;
    if (m_pclCurrentRecord != nullptr && m_pclCurrentRecord->pclGetUniqueKeyNotNullNoRef() == nullptr)
        pclKeptKey = _pclKeyNamedByServerValue();
    if (pclKeptKey != nullptr && pclKeptKey->piGetItemNoRef() != nullptr && !_bQuerySource()) {
        if (piItem != nullptr)
            piItem->nExternalRelease();
        piItem = pclKeptKey->piGetItemNoRef();
        piItem->ExternalAddRef();
    }
    // A query's computed items name no row: the row is named by its items
    // that are columns of its table, the unique key first. Nor do its
    // generated columns, as for a table (below).
    CColumnArray tabColumns(8);
    if (_bQuerySource() && m_pclCurrentRecord != nullptr) {
        CNAColumn* pclBest = piItem != nullptr ? m_pclCurrentRecord->pclGetColumnNoRef(piItem) : nullptr;
        CNAColumn* pclNaming =
            pclBest != nullptr && pclBest->eGetTypeColonne() == 0 && pclBest->bUpdatable() ? pclBest : nullptr;
        if (pclKeptKey != nullptr && pclKeptKey->bUpdatable())
            pclNaming = pclKeptKey;
        if (pclNaming == nullptr)
            pclNaming = m_pclCurrentRecord->pclGetUniqueKeyNotNullNoRef();
        if (pclNaming != nullptr && !pclNaming->bIsComposedKey() && !pclNaming->bUpdatable())
            pclNaming = nullptr;
        // A unique key the query selects whole names the row, as it names
        // the table's: a column beside it that another connection changed
        // leaves the row found.
        if (pclColumns == nullptr && pclKeptKey == nullptr && _bSelectedUniqueKey(&tabColumns)) {
            pclColumns = &tabColumns;
            pclNaming = tabColumns[0];
        }
        for (int i = 0; pclColumns == nullptr && i < m_pclCurrentRecord->nGetNbColumn(); ++i) {
            CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
            if (pclColumn == nullptr || pclColumn->bIsComposedKey() || pclColumn->eGetTypeColonne() != 0 ||
                !pclColumn->bUpdatable())
                continue;
            if (pclNaming == nullptr)
                pclNaming = pclColumn;
            if (tabColumns.Ajoute(pclColumn))
                REF_AddRef(pclColumn);
        }
        if (pclColumns == nullptr)
            pclColumns = &tabColumns;
        if (pclNaming != nullptr && pclNaming != pclBest) {
            if (piItem != nullptr)
                piItem->nExternalRelease();
            piItem = pclNaming->piGetItemNoRef();
            if (piItem != nullptr)
                piItem->ExternalAddRef();
        }
    } else if (pclColumns == nullptr && m_pclCurrentRecord != nullptr) {
        // A generated column follows from the others, and the record may
        // hold its value from before the last write (a table without a key
        // to read it back by): the row is named without it. The write plan
        // knows them (those a modify leaves to the server).
        const CNAWritePlan* pPlan = _pclWritePlan();
        bool bGenerated = pPlan == nullptr || !pPlan->filledAtModify.empty();
        for (int i = 0; bGenerated && i < m_pclCurrentRecord->nGetNbColumn(); ++i) {
            CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
            if (pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->bUpdatable() &&
                tabColumns.Ajoute(pclColumn))
                REF_AddRef(pclColumn);
        }
        if (bGenerated && tabColumns.nGetNbElement() > 0)
            pclColumns = &tabColumns;
    }
    int bDone = pclSearch->bRechercheEnreg(m_pclCurrentRecord, piItem, NADirection::kFirst, 1, pclColumns, bExact);
    if (piItem != nullptr)
        piItem->nExternalRelease();
    if (pcsInexactItem != nullptr)
        pcsInexactItem->Set(pclSearch->pszGetInexactItem());
    CNACommand* pclCondition = m_pclDataAccess->pclAllocCommand(m_pclError);
    if (pclCondition != nullptr) {
        REF_AddRef(pclCondition);
        bDone = pclSearch->bGetSQL(pclCondition, nullptr, nullptr) && bDone;
        if (bAddWhere && !pclCommand->bComplete(L" WHERE ", static_cast<unsigned long>(-1)))
            bDone = 0;
        if (!pclCommand->bAdd(pclCondition, CNACommand::ADDMODE_SHARE))
            bDone = 0;
        REF_Release(pclCondition);
    } else {
        bDone = 0;
    }
    REF_Release(pclSearch);
    return bDone;
}

int CNAStatement::bGetClauseWHERE(CNACommand* pclCommand)
{
    if (!bExistFilter() && !bExistRechercheObject())
        return 1;
    CNARecherche* pclSearch = pclGetRecherche();
    if (pclSearch == nullptr)
        return 0;
    const int bDone = pclSearch->bGetSQL(pclCommand, m_pclFilter, m_pclCurrentRecord);
    REF_Release(pclSearch);
    return bDone;
}
