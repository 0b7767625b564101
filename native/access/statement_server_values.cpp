// The columns a write leaves to the server: a default of the server's own
// (an expression or a function) that an add leaves NULL is not written, so
// that the server applies it, and a generated column is never written (the
// description makes it not updatable); an AUTO_INCREMENT column that is no
// automatic identifier, and every column of a table with a trigger before
// its inserts, may hold at an add what the server made of it. Either way
// the record would show what the server did not store. An add on a server
// that returns the row it stored (INSERT ... RETURNING) reads those values
// in the same statement, with the server's own text of the columns that
// name the row, so that the added record names exactly what the server
// stored, in one statement. Elsewhere, and after a modify, the values are
// read back by the row's unique key right after the write; an added record
// that no unique key of known value names then names no row until it is
// read again. Which columns those are, and the RETURNING clause, are
// decided once per record (its write plan), not at each write.
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/text/xy_string_concat.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sql.h"
#include "native/driver/driver.h"
#include "native/driver/driver_sql.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/convert_variant.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/model/write_plan.h"
#include "native/sql/command.h"
#include "native/sql/search.h"

namespace {

bool bAmong(const std::vector<CNAColumn*>& columns, const CNAColumn* pclColumn)
{
    for (const CNAColumn* pclEach : columns)
        if (pclEach == pclColumn)
            return true;
    return false;
}

// Whether the column's value, as the record holds it, names the row: every
// part of it defined and written by the driver, not filled by the server.
bool bKnownValue(CNAColumn* pclColumn, const std::vector<CNAColumn*>& filled)
{
    if (!pclColumn->bIsComposedKey())
        return !bAmong(filled, pclColumn) && pclColumn->bValueDefined(0);
    const CNAColumn::CColumnArray* pclComponents = pclColumn->pclGetTabComponent();
    if (pclComponents == nullptr || pclComponents->nGetNbElement() == 0)
        return false;
    for (int n = 0; n < pclComponents->nGetNbElement(); ++n) {
        CNAColumn* pclComponent = (*pclComponents)[n];
        if (pclComponent == nullptr || bAmong(filled, pclComponent) || !pclComponent->bValueDefined(0))
            return false;
    }
    return true;
}

// A unique key of the record whose value is known; null when there is none.
// A value known is never NULL, so a key a row may leave NULL names its row
// too once the record holds a value of it.
CNAColumn* pclNamingKey(CNARecord* pclRecord, const std::vector<CNAColumn*>& filled)
{
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        if (pclColumn != nullptr && pclColumn->bIsUnique() && bKnownValue(pclColumn, filled))
            return pclColumn;
    }
    return nullptr;
}

}  // namespace

void CNAStatement::s_ReadStoredValue(CNAStatementSQL* pclResult, unsigned nIndex, CNAColumn* pclColumn)
{
    CNAConvertVariant* pclValue = pclColumn->pclGetNAValue();
    if (pclValue == nullptr)
        return;
    const bool bMemo = pclColumn->bIsMemo() != 0;
    if (bMemo) {
        pclColumn->SetNotModified();
        pclValue->SetValueType(pclColumn->eGetZLType());
    }
    if (!pclResult->bGetValue(pclValue, nIndex, 0)) {
        if (bMemo)
            pclValue->SetNull();
        return;
    }
    pclColumn->_SetReadValueDefined(pclValue->pclGetValue()->bIsNull() ? 1 : 0, 0);
}

namespace {

// The plan of the record's columns (write_plan.h); false when memory runs
// out.
bool bMakeWritePlan(CNARecord* pclRecord, CNAWritePlan* pPlan)
{
    try {
        int nCount = 0;
        for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
            const CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
            if (pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->nGetPhysicalIndice() >= nCount)
                nCount = pclColumn->nGetPhysicalIndice() + 1;
        }
        std::vector<const wchar_t*> names(static_cast<size_t>(nCount), nullptr);
        for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
            CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
            const int nPhysical =
                pclColumn != nullptr && !pclColumn->bIsComposedKey() ? pclColumn->nGetPhysicalIndice() : -1;
            // A query's computed item is no column of its table.
            if (nPhysical < 0 || pclColumn->eGetTypeColonne() != 0)
                continue;
            // An automatic identifier comes from the client library, unless
            // a trigger may store another.
            bool bReturned = pclColumn->bIsIdAuto() != 0;
            if (!pclColumn->bUpdatable()) {
                pPlan->filledAtAdd.push_back(pclColumn);
                pPlan->filledAtModify.push_back(pclColumn);
                bReturned = true;
            } else {
                if (pclColumn->bFilledAtAdd()) {
                    pPlan->filledAtAdd.push_back(pclColumn);
                    bReturned = true;
                } else if (!pclColumn->bIsIdAuto() && pclColumn->bServerDefault()) {
                    pPlan->defaults.push_back(pclColumn);
                    bReturned = true;
                }
                if (pclColumn->bFilledAtModify())
                    pPlan->filledAtModify.push_back(pclColumn);
                else if (pclColumn->bNullStoredOtherwise())
                    pPlan->nullStoredOtherwise.push_back(pclColumn);
            }
            if (bReturned)
                pPlan->returned.push_back(pclColumn);
            if (pclColumn->bRowVersioned())
                pPlan->bRowVersioned = true;
            const CNAServerForm* pstForm = pclRecord->pclGetServerForm(nPhysical);
            const bool bNames = pstForm != nullptr && pstForm->eForm != NA_SF_NONE && pclColumn->bMustDefine(2);
            if (bNames) {
                pPlan->bNamedByServerText = true;
                pPlan->captures.push_back({pclColumn, nPhysical, -1, static_cast<uint8_t>(pstForm->eForm)});
            }
            if (bNames || bReturned) {
                const wchar_t* pszName = pclColumn->pszGetFormatedName();
                names[static_cast<size_t>(nPhysical)] = pszName != nullptr ? pszName : L"NULL";
            }
        }
        if (pPlan->returned.empty() && pPlan->captures.empty())
            return true;
        // The columns by their place in the table, then the exact forms.
        std::wstring& s = pPlan->sReturning;
        s = L" RETURNING ";
        for (int n = 0; n < nCount; ++n) {
            if (n > 0)
                s += L',';
            s += names[static_cast<size_t>(n)] != nullptr ? names[static_cast<size_t>(n)] : L"NULL";
        }
        int nNext = nCount;
        for (CNAWritePlan::stCAPTURE& stCapture : pPlan->captures) {
            const CNAServerForm* pstForm = pclRecord->pclGetServerForm(stCapture.nPhysical);
            if (!pstForm->bCompanion())
                continue;
            stCapture.nCompanion = nNext++;
            s += L',';
            s += pstForm->csCompanion.pszGet();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

int CNAStatement::s_bServerDefaultApplies(CNAColumn* pclColumn, eNAQUERYTYPE eKind)
{
    return eKind == NA_QUERY_INSERT && pclColumn->bServerDefault() && !pclColumn->bValueDefined(0);
}

const CNAWritePlan* CNAStatement::_pclWritePlan()
{
    CNARecord* pclRecord = m_pclCurrentRecord;
    if (pclRecord == nullptr)
        return nullptr;
    if (const CNAWritePlan* pPlan = pclRecord->pclGetWritePlan())
        return pPlan;
    if (!_bEnsureServerForms())
        return nullptr;
    std::unique_ptr<CNAWritePlan> pPlan(new (std::nothrow) CNAWritePlan);
    if (pPlan == nullptr || !bMakeWritePlan(pclRecord, pPlan.get()))
        return nullptr;
    pclRecord->SetWritePlan(std::move(pPlan));
    return pclRecord->pclGetWritePlan();
}

int CNAStatement::_bAddedRowNeedsStored(const CNAWritePlan& stPlan)
{
    if (!stPlan.filledAtAdd.empty() || stPlan.bNamedByServerText)
        return 1;
    for (CNAColumn* pclColumn : stPlan.defaults)
        if (!pclColumn->bValueDefined(0))
            return 1;
    return 0;
}

int CNAStatement::_bAddServerReturning(CNACommand* pclCommand)
{
    m_bServerReturning = 0;
    _ResetServerCapture();
    if (pclCommand == nullptr || pclCommand->bIsEmpty() || m_pclCurrentRecord == nullptr || _bQuerySource())
        return 1;
    const CNAWritePlan* pPlan = _pclWritePlan();
    if (pPlan == nullptr)
        return 0;
    // Nothing at all when the record needs nothing back (an automatic
    // identifier alone comes from the client library); the server is asked
    // last.
    if (!_bAddedRowNeedsStored(*pPlan) || pPlan->sReturning.empty() || !_bServerReturnsInsertedRows())
        return 1;
    for (const CNAWritePlan::stCAPTURE& stPlanned : pPlan->captures) {
        const stSERVERCAPTURE stCapture{stPlanned.pclColumn, stPlanned.nPhysical, stPlanned.nCompanion,
                                        stPlanned.eForm};
        if (!m_tabServerCapture.Ajoute(stCapture))
            return 0;
        REF_AddRef(stPlanned.pclColumn);
    }
    if (!pclCommand->bComplete(pPlan->sReturning.c_str(), static_cast<unsigned long>(-1)))
        return 0;
    m_bServerReturning = 1;
    return 1;
}

int CNAStatement::_bReadReturnedRow()
{
    m_bServerReturning = 0;
    const CNAWritePlan* pPlan = m_pclCurrentRecord->pclGetWritePlan();
    if (pPlan == nullptr || m_pclStatementSQL == nullptr || !m_pclStatementSQL->bFetch(0) ||
        !m_pclStatementSQL->bHasCurrentRow()) {
        // The row stored cannot be had: the record names none.
        _MarkRowNamesNone();
        return 1;
    }
    for (CNAColumn* pclColumn : pPlan->returned)
        s_ReadStoredValue(m_pclStatementSQL, static_cast<unsigned>(pclColumn->nGetPhysicalIndice()), pclColumn);
    // The guards are taken from the buffer as it holds the values read.
    _KeepServerValues();
    return 1;
}

int CNAStatement::bReadServerFilledValues(eNAQUERYTYPE eKind)
{
    const int bDone = _bReadServerFilledValues(eKind);
    // Rows alike in every column the record holds are other rows where the
    // server sets the period columns it does not: the added row is named
    // only once read back alone (a modify's read-back is decided below).
    const CNAWritePlan* pPlan = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetWritePlan() : nullptr;
    const CNARecordValue* pclRow =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    const CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    if (eKind == NA_QUERY_INSERT && pPlan != nullptr && pPlan->bRowVersioned &&
        (pclValues == nullptr || !pclValues->bNamesNoRow()) && !_bRowNamedByUniqueValue())
        _ReadRowLeftByModify({});
    return bDone;
}

int CNAStatement::_bReadServerFilledValues(eNAQUERYTYPE eKind)
{
    if (m_pclCurrentRecord == nullptr || m_pclDataAccess == nullptr)
        return 1;
    if (eKind == NA_QUERY_INSERT && m_bServerReturning)
        return _bReadReturnedRow();
    const CNAWritePlan* pPlan = _pclWritePlan();
    if (pPlan == nullptr)
        return 1;
    if (eKind != NA_QUERY_INSERT) {
        // A modify that wrote nothing sent nothing, and the row is as read.
        if (m_pclCommand == nullptr || m_pclCommand->bIsEmpty())
            return 1;
        // The columns the server may have set at this modify: those it may
        // set at any, and those written NULL that take none (the server
        // stored a value of its own there, a TIMESTAMP its clock), whose
        // values the record does not hold.
        std::vector<CNAColumn*> left(pPlan->filledAtModify);
        // Most columns hold a value: that cheaper test goes first.
        for (CNAColumn* pclColumn : pPlan->nullStoredOtherwise)
            if (!pclColumn->bValueDefined(0) && pclColumn->bValueModified())
                left.push_back(pclColumn);
        // Where the server sets the row's period columns, a row that no
        // unique key names is read back all the same: two rows alike in the
        // rest name none.
        if (!left.empty() || (pPlan->bRowVersioned && !_bRowNamedByUniqueValue()))
            _ReadRowLeftByModify(left);
        return 1;
    }
    const bool bNeedsStored = _bAddedRowNeedsStored(*pPlan);
    // A query whose items do not name a row of its table (a column of a
    // table without a unique key left out) holds nothing that names the row
    // it added, whatever the server stored: the record names no row. But
    // where the add wrote each column of a unique key the query selects
    // whole (one a row may leave NULL), that key names the added row, and
    // the query's own rule refuses its writes as for any of its rows (user
    // error 100 naming the column it leaves out).
    if (_bQuerySource() && pclNamingKey(m_pclCurrentRecord, {}) == nullptr) {
        std::vector<std::wstring> unselected;
        CTString csWhy;
        if (_nQueryRowNaming(&unselected, &csWhy) == NA_ROW_NOT_NAMED) {
            std::vector<CNAColumn*> key;
            bool bKeyWritten = _bUniqueKeySelectedWhole(&key) != 0;
            for (CNAColumn* pclColumn : key)
                bKeyWritten = bKeyWritten && pclColumn->eGetTypeColonne() == 0 && pclColumn->bUpdatable() &&
                              bKnownValue(pclColumn, pPlan->filledAtAdd);
            if (!bKeyWritten)
                _MarkRowNamesNone();
            return 1;
        }
    }
    if (!bNeedsStored)
        return 1;
    // The columns the server filled in this write; an automatic identifier
    // the client library gave is what the server stored, a trigger or not.
    std::vector<CNAColumn*> filled;
    CNAColumn* pclGivenId = m_bAutoIdFromServer ? m_pclCurrentRecord->pclGetColumnIDAutoNoRef() : nullptr;
    for (CNAColumn* pclColumn : pPlan->filledAtAdd)
        if (pclColumn != pclGivenId)
            filled.push_back(pclColumn);
    for (CNAColumn* pclColumn : pPlan->defaults)
        if (!pclColumn->bValueDefined(0))
            filled.push_back(pclColumn);
    CNAColumn* pclKey = pclNamingKey(m_pclCurrentRecord, filled);
    // A query's record holds no key of its table: it names its row by the
    // unique key it selects whole, known where the host wrote each column.
    bool bQueryKeyKnown = false;
    if (pclKey == nullptr && _bQuerySource()) {
        CColumnArray key(4);
        bQueryKeyKnown = _bSelectedUniqueKey(&key) != 0;
        for (int n = 0; bQueryKeyKnown && n < key.nGetNbElement(); ++n)
            bQueryKeyKnown = bKnownValue(key[n], filled);
        // Nor where a value of it is one its item holds less exactly than
        // the server (a '?' that may stand for a letter lost): the key's
        // condition, made as a write makes it, says so.
        CNACommand* pclCondition = bQueryKeyKnown ? m_pclDataAccess->pclAllocCommand(m_pclError) : nullptr;
        if (pclCondition != nullptr) {
            REF_AddRef(pclCondition);
            CTString csInexact;
            bQueryKeyKnown = _bAddWHERECurrentRecord(pclCondition, 0, &key, 0, &csInexact) && csInexact.nTaille() == 0;
            REF_Release(pclCondition);
        }
    }
    if (pclKey == nullptr && !bQueryKeyKnown && bNeedsStored) {
        // Its items are what the host wrote, not what the server stored, and
        // no key of known value names it: the record names no row. Where
        // every naming column keeps nothing of the server's (integers) and
        // the server fills nothing, the items as written are what the
        // server stored, and name it.
        _MarkRowNamesNone();
    }
    // A query's add returns nothing of the row stored (its record is
    // named as on a server that cannot return it), and its filled values
    // are not read back.
    if (filled.empty() || _bQuerySource())
        return 1;
    CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNADriverSQL* pclDriverSQL = pclDriver != nullptr ? pclDriver->pclGetDriverSQL() : nullptr;
    if (pclKey == nullptr || pclConnection == nullptr || pclDriverSQL == nullptr)
        return 1;

    // What goes wrong here is no failure of the write: the errors go to an
    // object of their own.
    auto* pclScratch = new (std::nothrow) CNAError;
    if (pclScratch == nullptr)
        return 1;
    pclScratch->AddRef();
    auto* pclSearch = new (std::nothrow) CNARecherche(pclScratch, pclConnection);
    CNACommand* pclCommand = m_pclDataAccess->pclAllocCommand(pclScratch);
    CNACommand* pclCondition = m_pclDataAccess->pclAllocCommand(pclScratch);
    if (pclSearch != nullptr)
        REF_AddRef(pclSearch);
    if (pclCommand != nullptr)
        REF_AddRef(pclCommand);
    if (pclCondition != nullptr)
        REF_AddRef(pclCondition);
    int bBuilt = pclSearch != nullptr && pclCommand != nullptr && pclCondition != nullptr &&
                 pclSearch->bRechercheEnreg(m_pclCurrentRecord, pclKey->piGetItemNoRef(), NADirection::kFirst, 1,
                                            nullptr) &&
                 pclSearch->bGetSQL(pclCondition, nullptr, nullptr);
    if (bBuilt) {
        CXYStringConcat<wchar_t> clColumns;
        for (size_t n = 0; n < filled.size(); ++n) {
            if (n > 0)
                clColumns.Add(L",");
            const wchar_t* pszName = filled[n]->pszGetFormatedName();
            clColumns.Add(pszName != nullptr ? pszName : L"");
        }
        bBuilt = !clColumns.bEchec() && pclCommand->bComplete(L"SELECT ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(clColumns.pszGet(), static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(L" FROM ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(_pszSQLTableName(), static_cast<unsigned long>(-1)) &&
                 pclCommand->bComplete(L" WHERE ", static_cast<unsigned long>(-1)) &&
                 pclCommand->bAdd(pclCondition, CNACommand::ADDMODE_SHARE);
    }
    // The text as the connection sends it, the escaped bytes of its
    // literals as they are: a binary key's bytes that are no text of the
    // connection would be lost to a wide text made of it.
    const char* pszText = bBuilt ? pclCommand->pszGetFormatedSQLA(CNACommand::PARAMTYPE_NONE) : nullptr;
    CNAStatementSQL* pclResult = pszText != nullptr && *pszText != '\0'
                                     ? pclDriverSQL->pclAllocStatementSQL(pclConnection, pclScratch)
                                     : nullptr;
    if (pclResult != nullptr)
        REF_AddRef(pclResult);
    if (pclResult != nullptr && pclResult->bExecuteDirect(pszText, 0) && pclResult->bFetch(0) &&
        pclResult->bHasCurrentRow()) {
        for (size_t n = 0; n < filled.size(); ++n)
            s_ReadStoredValue(pclResult, static_cast<unsigned>(n), filled[n]);
    } else {
        // The key as written names no row the server holds (another user
        // changed it already), or the row cannot be read: the record holds
        // what the host wrote, not what the server stored.
        _MarkRowNamesNone();
    }
    if (pclResult != nullptr)
        pclResult->nRelease();
    if (pclCondition != nullptr)
        REF_Release(pclCondition);
    if (pclCommand != nullptr)
        REF_Release(pclCommand);
    if (pclSearch != nullptr)
        REF_Release(pclSearch);
    pclScratch->nRelease();
    return 1;
}
