// The server's own values of the rows a statement reads: which columns keep
// them and in which form (asked of the database driver once per record),
// what a SELECT of the table selects alongside for them, their capture with
// each row read, and what a write makes of them. The conditions on the row
// as read and the next block's condition write these values in place of
// the host's items (server_literal.h), so that they name exactly the row the
// server sent, however the items hold it.
//
// Integer keys, whose items hold them exactly, are not kept: the browse of a
// table by such a key reads and stores exactly what it did before.
#include <cwchar>
#include <new>
#include <string>

#include "common/system/dllres.h"
#include "common/system/module_info.h"
#include "native/access/data_access.h"
#include "native/access/statement.h"
#include "native/access/statement_sites.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/column.h"
#include "native/model/convert_variant.h"
#include "native/model/na_item_description.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/server_values.h"
#include "native/sql/server_literal.h"
#include "native/sql/sql_parser_info.h"

namespace {

// Whether the column is a component of one of the record's composite keys.
bool bKeyComponent(CNARecord* pclRecord, const CNAColumn* pclColumn)
{
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        const CNAColumn* pclKey = pclRecord->pclGetColumnNoRef(i);
        if (pclKey != nullptr && pclKey->bIsComposedKey() && pclKey->bIsComposedKeyComponent(pclColumn))
            return true;
    }
    return false;
}

// Whether the column's 8-bit item holds its text with '?' for what code page
// 1252 lacks (a cp1251 column's, latin1's bytes 1252 leaves undefined on a
// Unicode connection): the browse by it goes on after the server's value,
// not the item's, and the rows held in memory keep that value.
bool bNarrowedText(const CNAColumn* pclColumn)
{
    return pclColumn->bTextNarrowed() != 0;
}

// In a join, whose rows are never written, a companion's column named by
// its table too: the join may hold the table twice. False where the column
// cannot be so named.
bool bQualifiedInJoin(const CNAColumn* pclColumn, CNAServerForm* pstForm)
{
    if (!pstForm->bCompanion())
        return true;
    const wchar_t* pszName = pclColumn->pszGetFormatedOriginalName();
    const wchar_t* pszTable = pclColumn->pszGetFormatedAliasNomTable();
    if (pszName == nullptr || *pszName == L'\0' || pszTable == nullptr || *pszTable == L'\0')
        return false;
    const std::wstring sName(pszName);
    const std::wstring sQualified = std::wstring(pszTable) + L"." + sName;
    const auto qualify = [&](CTString* pcsSide) {
        std::wstring s = pcsSide->pszGet() != nullptr ? pcsSide->pszGet() : L"";
        for (size_t n = s.find(sName); n != std::wstring::npos; n = s.find(sName, n + sQualified.size()))
            s.replace(n, sName.size(), sQualified);
        pcsSide->Set(s.c_str());
    };
    qualify(&pstForm->csCompanion);
    qualify(&pstForm->csExactSide);
    return true;
}

}  // namespace

int CNAStatement::_bGetServerForm(CNAColumn*, CNAServerForm* pstForm)
{
    pstForm->eForm = NA_SF_NONE;
    return 0;
}

int CNAStatement::_bGetServerText(unsigned, const unsigned char** ppbyText, unsigned long* pnLength)
{
    *ppbyText = nullptr;
    *pnLength = 0;
    return 0;
}

void CNAStatement::_SortWholeValues(INAItemDescription* const*, int) {}

void CNAStatement::_SortWholeColumn(CNAColumn*) {}

int CNAStatement::_bServerReturnsInsertedRows()
{
    return 0;
}

int CNAStatement::_bEnsureServerForms()
{
    CNARecord* pclRecord = m_pclCurrentRecord;
    // A query sent as written is held in memory and never written through:
    // its narrowed texts alone keep the server's text, which it is sorted
    // and searched by. Nothing else goes into the host's text.
    const bool bAsWritten = _bQuerySource() && m_pclDataAccess->bRequeteSansCorrection();
    // A join's rows are rows of no one table, and are never written; they are
    // found again by their items' values all the same (a saved position).
    const CSQLParserInfo* pclQuery = _bQuerySource() ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    const bool bJoin = pclQuery != nullptr && !bAsWritten && pclQuery->nGetFichierFromNbr() > 1;
    if (pclRecord == nullptr || pclRecord->bServerFormsSet() ||
        !(_bRowsHaveSourceRows() || _bBrowsedByServerValues() || bAsWritten || bJoin))
        return 1;
    // A query's row that its items do not name (a join's too) keeps none of
    // their values but those its items hold less of than the server sent (a
    // narrowed text, a date-time past milliseconds), by which it is browsed,
    // sorted and found again: the item's value would find no row. In a join
    // only those compared as the column itself: a companion's column is
    // named without its table, which a join may hold twice.
    std::vector<std::wstring> unselected;
    CTString csWhy;
    const bool bNamed =
        !bJoin && (!_bQuerySource() || _nQueryRowNaming(&unselected, &csWhy) == NA_ROW_NAMED_BY_ITEMS);
    // Without a unique key that no row leaves NULL, every column names the
    // row; else the keys do, and the next block goes on after a key's value.
    // A query is browsed by any of its items, and goes on after the server's
    // value of it: a value its item holds inexactly (a text shown as '?', a
    // date-time cut to milliseconds) would be read again and again.
    const bool bEveryColumn = _bQuerySource() || !pclRecord->bUniqueKeyNotNullable();
    int nCount = 0;
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        const CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        if (pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->nGetPhysicalIndice() >= nCount)
            nCount = pclColumn->nGetPhysicalIndice() + 1;
    }
    if (nCount == 0 || nCount > 0xFFFF)
        return 1;
    auto* pForms = new (std::nothrow) CNAServerForm[static_cast<size_t>(nCount)];
    if (pForms == nullptr)
        return 0;
    bool bAny = false;
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        // A query's computed item names no row.
        if (pclColumn == nullptr || pclColumn->bIsComposedKey() || pclColumn->nGetPhysicalIndice() < 0 ||
            pclColumn->eGetTypeColonne() != 0)
            continue;
        if (bAsWritten && !bNarrowedText(pclColumn))
            continue;
        const INAItemDescription* piItem = pclColumn->piGetItemNoRef();
        const bool bIdentifies = bEveryColumn || pclColumn->bIsUnique() || pclColumn->bPrimary() ||
                                 (piItem != nullptr && piItem->bIsKey()) || bKeyComponent(pclRecord, pclColumn);
        CNAServerForm* pstForm = &pForms[pclColumn->nGetPhysicalIndice()];
        if (!_bGetServerForm(pclColumn, pstForm))
            pstForm->eForm = NA_SF_NONE;
        // A browse by any item goes on after its value: an ENUM's or a
        // SET's by its number, a narrowed text's by the server's text (as
        // a Unicode connection sends it; its bytes would compare in binary),
        // whether or not it names the row.
        const bool bServerText = pstForm->eForm == NA_SF_TEXT && bNarrowedText(pclColumn);
        const bool bFoundAgain = !bAsWritten && (bNarrowedText(pclColumn) || pstForm->bItemInexact) &&
                                 (!bJoin || bQualifiedInJoin(pclColumn, pstForm));
        if ((!bIdentifies && pstForm->eForm != NA_SF_COMPANION_ORDINAL && !bServerText) ||
            ((!bNamed || bAsWritten) && !bServerText && !bFoundAgain))
            pstForm->eForm = NA_SF_NONE;
        bAny = bAny || pstForm->eForm != NA_SF_NONE;
    }
    // A record none of whose columns needs its server values keeps an empty
    // set of forms: it is asked once, and its rows keep nothing.
    pclRecord->SetServerForms(pForms, bAny ? nCount : 0);
    return 1;
}

int CNAStatement::bKeepServerValues(CNACommand* pclCommand, NA_WRITEPARSEFLAGS nFlags)
{
    _ResetServerCapture();
    return _bAddServerCompanions(pclCommand, nFlags);
}

void CNAStatement::_ResetServerCapture()
{
    for (int n = 0; n < m_tabServerCapture.nGetNbElement(); ++n) {
        if (m_tabServerCapture[n].pclColumn != nullptr)
            REF_Release(m_tabServerCapture[n].pclColumn);
    }
    if (m_tabServerCapture.nGetNbElement() > 0)
        m_tabServerCapture.Supprime(0, m_tabServerCapture.nGetNbElement());
}

int CNAStatement::_bAddServerCompanions(CNACommand* pclCommand, NA_WRITEPARSEFLAGS nFlags)
{
    _ResetServerCapture();
    if (pclCommand == nullptr || m_pclCurrentRecord == nullptr || !_bEnsureServerForms())
        return 0;
    // Under DISTINCT a column's bytes could tell apart rows the browse takes
    // for one: such values are kept without them, and cannot name their row.
    // Rows that a unique key no row leaves NULL tells apart are distinct
    // already: their bytes split none.
    CNARecord* pclRecord = m_pclCurrentRecord;
    const bool bDistinct = (_bAddDistinct(nFlags) != 0 || _bQueryDistinct()) && !pclRecord->bUniqueKeyNotNullable();
    // A text whose result is its select list's columns alone (a set
    // operation, an INTO, a PROCEDURE) takes none behind them: its values
    // are kept as read, and name no row (no row of it is written).
    const CSQLParserInfo* pclQuery = _bQuerySource() ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    const bool bNothingAppended = pclQuery != nullptr && pclQuery->pszWhyNothingAppended() != nullptr;
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        const int nPhysical = pclColumn != nullptr ? pclColumn->nGetPhysicalIndice() : -1;
        const CNAServerForm* pstForm = pclRecord->pclGetServerForm(nPhysical);
        if (pstForm == nullptr || pstForm->eForm == NA_SF_NONE || !pclColumn->bMustDefine(2))
            continue;
        stSERVERCAPTURE stCapture{pclColumn, nPhysical, -1, static_cast<uint8_t>(pstForm->eForm)};
        if (pstForm->bCompanion()) {
            if (!bNothingAppended && (!bDistinct || pstForm->eForm != NA_SF_COMPANION_BYTES)) {
                stCapture.nCompanion = pclCommand->nGetDefineNbr();
                if (!_bSelectCompanion(pclCommand, pstForm->csCompanion.pszGet()))
                    return 0;
            } else {
                stCapture.eForm = NA_SF_INEXACT;
            }
        }
        if (!m_tabServerCapture.Ajoute(stCapture))
            return 0;
        REF_AddRef(pclColumn);
    }
    return !_bQuerySource() || bNothingAppended || _bSelectUnselectedKey(pclCommand);
}

void CNAStatement::_KeepServerValues()
{
    CNARecordValue* pclRow = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    if (pclRow == nullptr)
        return;
    const int nCount = m_tabServerCapture.nGetNbElement();
    if (nCount == 0) {
        if (CNAServerValues* pclValues = pclRow->pclGetServerValuesNoRef())
            pclValues->Reset();
        return;
    }
    CNAServerValues* pclValues = pclRow->pclMakeServerValues();
    if (pclValues == nullptr)
        return;
    pclValues->Reset();
    const CNAQFRecord* pclBuffer = pclRow->pclGetNAQFRecordNoRef();
    for (int n = 0; n < nCount; ++n) {
        const stSERVERCAPTURE& stCapture = m_tabServerCapture[n];
        const unsigned char* pbyText = nullptr;
        unsigned long nText = 0;
        const unsigned char* pbyCompanion = nullptr;
        unsigned long nCompanion = 0;
        // A column the query does not select is read from the column
        // selected for it, and kept under its own number.
        const bool bUnselected = stCapture.pclColumn == nullptr;
        const int32_t nRead = bUnselected ? stCapture.nCompanion : stCapture.nPhysical;
        if (!_bGetServerText(static_cast<unsigned>(nRead), &pbyText, &nText)) {
            // A row whose values cannot all be had names itself by its items.
            pclValues->Reset();
            return;
        }
        // A companion the result does not hold (a query sent as written
        // selects nothing beside its items): the column is named by its
        // item, or, where the item holds less than the server (a FLOAT, an
        // instant past the millisecond), the value is kept as read without
        // it, and names no row. A text's '?' is judged where the row is
        // named.
        uint8_t eForm = stCapture.eForm;
        if (!bUnselected && stCapture.nCompanion >= 0 &&
            !_bGetServerText(static_cast<unsigned>(stCapture.nCompanion), &pbyCompanion, &nCompanion)) {
            if (stCapture.pclColumn->bTextItem() || !stCapture.pclColumn->bItemMayHoldLessExactly())
                continue;
            eForm = NA_SF_INEXACT;
            pbyCompanion = nullptr;
        }
        unsigned char abyGuard[9];
        const bool bGuard = CNARecord::s_bServerGuard(stCapture.pclColumn, pclBuffer, abyGuard);
        if (!pclValues->bAdd(stCapture.nPhysical, eForm, pbyText == nullptr, bGuard ? abyGuard : nullptr,
                             bGuard ? sizeof abyGuard : 0, pbyText, pbyText != nullptr ? nText : 0, pbyCompanion,
                             pbyCompanion != nullptr ? nCompanion : 0))
            return;
    }
}

int CNAStatement::_bRowNamedByUniqueValue()
{
    CNAColumn* pclUnique = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetUniqueKeyNotNullNoRef() : nullptr;
    if (pclUnique == nullptr)
        return _pclKeyNamedByServerValue() != nullptr;
    if (!pclUnique->bIsComposedKey())
        return 1;
    // A composite key with a NULL component names no single row.
    const CColumnArray* pclComponents = pclUnique->pclGetTabComponent();
    for (int n = 0; pclComponents != nullptr && n < pclComponents->nGetNbElement(); ++n) {
        CNAColumn* pclComponent = (*pclComponents)[n];
        if (pclComponent == nullptr || !pclComponent->bValueDefined(0))
            return _pclKeyNamedByServerValue() != nullptr;
    }
    return pclComponents != nullptr && pclComponents->nGetNbElement() > 0;
}

CNAColumn* CNAStatement::_pclKeyNamedByServerValue()
{
    CNARecord* pclRecord = m_pclCurrentRecord;
    const CNARecordValue* pclRow = pclRecord != nullptr ? pclRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    if (pclRow == nullptr)
        return nullptr;
    const auto bNamed = [pclRow](CNAColumn* pclColumn) {
        return CNAServerLiteral::s_bNamesValue(pclColumn, pclRow);
    };
    const auto bKeyNamed = [&bNamed](CNAColumn* pclKey) {
        if (!pclKey->bIsComposedKey())
            return bNamed(pclKey);
        const CColumnArray* pclComponents = pclKey->pclGetTabComponent();
        if (pclComponents == nullptr || pclComponents->nGetNbElement() == 0)
            return false;
        for (int n = 0; n < pclComponents->nGetNbElement(); ++n)
            if (!bNamed((*pclComponents)[n]))
                return false;
        return true;
    };
    CNAColumn* pclKey = pclRecord->pclGetUniqueKeyNoRef();
    if (pclKey != nullptr && bKeyNamed(pclKey))
        return pclKey;
    for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
        if (pclColumn != nullptr && pclColumn->bIsUnique() && bKeyNamed(pclColumn))
            return pclColumn;
    }
    return nullptr;
}

bool CNAStatement::_bItemNamesNoRow(CNAColumn* pclColumn, const CNARecordValue* pclRow)
{
    if (pclColumn == nullptr || pclColumn->bValueModified())
        return false;
    const CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    CNAServerValues::stVALUE value;
    if (pclValues != nullptr && pclValues->bFind(pclColumn->nGetPhysicalIndice(), &value) &&
        value.eForm != NA_SF_NONE)
        return false;
    CNAServerForm stForm;
    if (!_bGetServerForm(pclColumn, &stForm))
        return false;
    return stForm.bItemInexact || bNarrowedText(pclColumn);
}

int CNAStatement::_bRowAsReadNamesARow()
{
    const CNARecordValue* pclRead =
        m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetOriginalRecordValueNoRef() : nullptr;
    const CNAServerValues* pclReadValues = pclRead != nullptr ? pclRead->pclGetServerValuesNoRef() : nullptr;
    if (pclReadValues == nullptr || !pclReadValues->bNamesNoRow())
        return 1;
    // The host reads why: the remedy is the same, the cause is not.
    unsigned nCause = NAStatementSite::kNoRowStoredOtherwiseText;
    switch (pclReadValues->eGetNoRowCause()) {
    case NA_NOROW_WRITE_UNDONE:
        nCause = NAStatementSite::kNoRowWriteUndoneText;
        break;
    case NA_NOROW_READ_UNDONE:
        nCause = NAStatementSite::kNoRowReadUndoneText;
        break;
    case NA_NOROW_WRITE_UNFOLLOWED:
        nCause = NAStatementSite::kNoRowWriteUnfollowedText;
        break;
    case NA_NOROW_STORED_OTHERWISE:
        break;
    }
    _RaiseWithCause(NAStatementSite::kWrittenRowNotNamed, nCause);
    return 0;
}

void CNAStatement::_RaiseWithCause(const stNAErrorSite& site, unsigned nCauseText)
{
    // Without its text (no memory), the message still names the table.
    CTString csCause;
    if (!DLLRES_bLoadString(&gstMyModuleInfo32, nCauseText, &csCause))
        csCause.Vide();
    CNAError::g_RaiseSiteError(m_pclError, site, pclGetConnectionNoRef(), _pszLogicalName(), pszGetSearchItemName(),
                               _pszLogicalName(), csCause.pszGet() != nullptr ? csCause.pszGet() : L"");
}

int CNAStatement::_bEndWriteCondition(CNACommand* pclCommand, int bOneOfSeveral, const wchar_t* pszInexactItem)
{
    m_bWriteOnRowAsRead = 1;
    if (pszInexactItem != nullptr && *pszInexactItem != L'\0') {
        CNAError::g_RaiseSiteError(m_pclError, NAStatementSite::kRowNotNamedExactly, pclGetConnectionNoRef(),
                                   _pszLogicalName(), pszInexactItem, _pszLogicalName(), pszInexactItem);
        return 0;
    }
    // Of rows equal in every byte any may go: they cannot be told apart.
    CNAConnectionDescription* pclConnection = pclGetConnectionNoRef();
    constexpr int kMySQL = 5;
    if (bOneOfSeveral && pclConnection != nullptr && pclConnection->nGetDBKind() == kMySQL)
        return pclCommand->bComplete(L" LIMIT 1", static_cast<unsigned long>(-1));
    return 1;
}

void CNAStatement::_DropWrittenServerValues(eNAQUERYTYPE eKind)
{
    CNARecordValue* pclRow = m_pclCurrentRecord != nullptr ? m_pclCurrentRecord->pclGetCurrentRecordValueNoRef() : nullptr;
    CNAServerValues* pclValues = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    if (pclValues == nullptr || pclValues->bEmpty())
        return;
    if (eKind != NA_QUERY_UPDATE) {
        pclValues->Reset();
        return;
    }
    for (int i = 0; i < m_pclCurrentRecord->nGetNbColumn(); ++i) {
        CNAColumn* pclColumn = m_pclCurrentRecord->pclGetColumnNoRef(i);
        if (pclColumn != nullptr && !pclColumn->bIsComposedKey() && pclColumn->bValueModified())
            pclValues->DropColumn(pclColumn->nGetPhysicalIndice());
    }
}

int CNAStatement::_bRowsHaveSourceRows()
{
    if (!_bQuerySource())
        return 1;
    // A query's rows are rows of its table only when it reads one table,
    // rewritten, each row of its result one row of the table.
    const CSQLParserInfo* pclQuery = m_pclDataAccess->pclGetSourceQueryNoRef();
    return pclQuery != nullptr && !m_pclDataAccess->bRequeteSansCorrection() && pclQuery->nGetFichierFromNbr() == 1 &&
           pclQuery->pszWhyNoSourceRow() == nullptr;
}

int CNAStatement::_bBrowsedByServerValues()
{
    // A query's rows that stand for several rows of its one table (DISTINCT,
    // GROUP BY) name no row a write could change, but their items are its
    // columns still: the next block goes on after their server's values.
    const CSQLParserInfo* pclQuery = _bQuerySource() ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    return pclQuery != nullptr && !m_pclDataAccess->bRequeteSansCorrection() && pclQuery->nGetFichierFromNbr() == 1;
}

int CNAStatement::_bQueryDistinct()
{
    const CSQLParserInfo* pclQuery = _bQuerySource() ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
    return pclQuery != nullptr && pclQuery->bSelectDistinct();
}

int CNAStatement::_bSelectCompanion(CNACommand* pclCommand, const wchar_t* pszCompanion)
{
    if (!_bQuerySource())
        return pclCommand->bAddSelectAdditionnalColumn(pszCompanion, ZLTYPE_DSTRW);
    // A query writes its own select list: the companion follows it.
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    CNAConvertVariant* pclValue =
        pclDriver != nullptr ? pclDriver->pclGetNewVariant_NV_Any(m_pclError, pclGetConnectionNoRef(), nullptr,
                                                                  ZLTYPE_DSTRW)
                             : nullptr;
    if (pclValue == nullptr)
        return 0;
    REF_AddRef(pclValue);
    const int bDone = pclCommand->bAddSelectAdditionalColumnInQueryFormat(pszCompanion, pclValue);
    REF_Release(pclValue);
    return bDone;
}
