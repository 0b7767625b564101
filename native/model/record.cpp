// The current record's construction and end, its rows, and what it tells
// of its data access and connection.
#include "native/model/record.h"

#include <new>

#include "common/text/any.h"
#include "native/access/data_access.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/convert_variant.h"
#include "native/model/data_source_description.h"
#include "native/model/item_rules.h"
#include "native/model/na_data_source_description.h"
#include "native/model/qf_record.h"
#include "native/model/record_value.h"

// A record may be built without an error object; that null is then neither counted here nor
// released in the destructor. The data access is kept without a reference.
CNARecord::CNARecord(CNAError* pclError, CNADataAccess* pclDataAccess)
    : m_pclError(pclError), m_pclDataAccess(pclDataAccess)
{
    if (m_pclError != nullptr)
        m_pclError->AddRef();
}

CNARecord::~CNARecord()
{
    if (m_pclError != nullptr) {
        m_pclError->nRelease();
        m_pclError = nullptr;
    }
    // Only the main column list is emptied here. The role columns and the memo, composite-key and
    // ORDER BY lists still hold their own references until the lines below release them.
    DeleteAllColumn();
    _SetRole(&m_pclIDAutoColumn, nullptr);
    _SetRole(&m_pclUniqueKeyColumn, nullptr);
    // This also drops the server forms, since _FreeRecordsBuffer starts with
    // SetServerForms(nullptr, 0).
    _FreeRecordsBuffer();
    _SetConnection(nullptr);
    m_tabComposedKeyUnique.SupprimeTout();
    m_tabMemoColumns.SupprimeTout();
    m_tabOrderColumns.SupprimeTout();
}

// The new column is counted before the former one is released. Passing the column already held
// therefore never lets its count fall to zero in between.
void CNARecord::_SetRole(CNAColumn** ppclRole, CNAColumn* pclColumn)
{
    if (pclColumn != nullptr)
        REF_AddRef(pclColumn);
    CNAColumn* pclFormer = *ppclRole;
    *ppclRole = pclColumn;
    if (pclFormer != nullptr)
        REF_Release(pclFormer);
}

// Giving the same connection again returns early, so the reference already held is neither added
// nor released. A former connection goes back through the driver, not through a plain release.
void CNARecord::_SetConnection(CNAConnectionDescription* pclConnection)
{
    if (pclConnection == m_pclConnection)
        return;
    if (pclConnection != nullptr)
        REF_AddRef(pclConnection);
    CNAConnectionDescription* pclFormer = m_pclConnection;
    m_pclConnection = pclConnection;
    if (pclFormer != nullptr)
        CNADriver::g_nReleaseConnection(pclFormer);
}

int CNARecord::bInitRecord(INADataSourceDescription* piSource, CNADataSourceDescription* pclImported,
                           CNAConnectionDescription* pclConnection)
{
    // The connection is set first so that the error raised just below can name it.
    _SetConnection(pclConnection);
    if (piSource == nullptr || piSource->nGetNumItems() == 0) {
        CNAError::g_RaiseSiteError(m_pclError, NASite::kRecordWithoutItems, m_pclConnection,
                                   piSource != nullptr ? piSource->pszGetLogicalName() : nullptr, nullptr);
        return 0;
    }
    // Any rows from an earlier build are freed inside _bAllocRecordsBuffer before new ones are
    // made.
    if (!_bAllocRecordsBuffer(piSource))
        return 0;
    const unsigned nItems = piSource->nGetNumItems();
    for (unsigned i = 0; i < nItems; ++i) {
        INAItemDescription* piItem = piSource->piNAGetItem(i);
        if (piItem == nullptr)
            return 0;
        CNAItemDescription* pclImportedItem = nullptr;
        // Composite key items get no imported item. Every other item is looked up by name in the
        // imported description when there is one.
        if (!piItem->bIsComposedKey() && pclImported != nullptr)
            pclImportedItem = pclImported->pclNAGetItem(piItem->pszGetName(), 3);
        const int bAdded = bAddColumn(piItem, pclImportedItem);
        // The imported item is released whether or not the column was added.
        if (pclImportedItem != nullptr)
            pclImportedItem->nExternalRelease();
        if (bAdded) {
            // bAddColumn appends to m_tabColumns first, so after a success the new column is the
            // last one. For items A, B (id-auto, unique) and C (unique), B takes both roles,
            // because the first match wins and C's test finds the unique role already taken.
            CNAColumn* pclColumn = m_tabColumns[m_tabColumns.nGetNbElement() - 1];
            if (NA_bIsIdAutoItem(piItem) && m_pclIDAutoColumn == nullptr)
                _SetRole(&m_pclIDAutoColumn, pclColumn);
            if (m_pclUniqueKeyColumn == nullptr && piItem->bUnique())
                _SetRole(&m_pclUniqueKeyColumn, pclColumn);
        }
        // The item is released before the failure return below, so a failed column does not keep
        // it.
        piItem->nExternalRelease();
        if (!bAdded)
            return 0;
    }
    // Composite keys are resolved only after every column exists, because their components are
    // looked up among the record's columns.
    if (!_bInitCompositeKey())
        return 0;
    _InitOrderBy();
    return 1;
}

int CNARecord::_bAllocRecordsBuffer(INADataSourceDescription* piSource)
{
    _FreeRecordsBuffer();
    // Order of the build: a record buffer filled with default values, the original row copied from
    // it, the original's identity taken from the data access, then the current row as a full
    // clone. Every failure frees whatever was made, leaving the pointers null.
    m_pclQFRecord = new (std::nothrow) CNAQFRecord;
    if (m_pclQFRecord != nullptr)
        m_pclQFRecord->AddRef();
    m_pclOriginal = new (std::nothrow) CNARecordValue(m_pclError);
    if (m_pclOriginal != nullptr)
        REF_AddRef(m_pclOriginal);
    // Both an allocation failure and a failed bInit are reported as a memory error.
    if (m_pclQFRecord == nullptr || m_pclOriginal == nullptr ||
        !m_pclQFRecord->bInit(piSource, CNAQFRecord::INIT_DEFAULT_VALUES)) {
        if (m_pclError != nullptr)
            m_pclError->SetAnyError(ANY_ERR_MEMOIRE, 0, 0, NA_SRC_RECORD, NASite::kRecordNoMemory, m_pclConnection,
                                    pszGetTableName(), nullptr);
        _FreeRecordsBuffer();
        return 0;
    }
    // The row values record their own failures.
    if (!m_pclOriginal->bCopyNAQFRecord(m_pclQFRecord)) {
        _FreeRecordsBuffer();
        return 0;
    }
    // Without a data access the identity is null, and the result of sharing it is not checked.
    CNARecordId* pclId = m_pclDataAccess != nullptr ? m_pclDataAccess->pclAllocRecordID(m_pclOriginal) : nullptr;
    (void)m_pclOriginal->bShareRecordID(pclId);
    m_pclCurrent = m_pclOriginal->pclGetClone(CNARecordValue::COPY_ALL);
    if (m_pclCurrent == nullptr) {
        _FreeRecordsBuffer();
        return 0;
    }
    // The record adds its own reference to the clone, matching the release in _FreeRecordsBuffer.
    REF_AddRef(m_pclCurrent);
    return 1;
}

void CNARecord::_FreeRecordsBuffer()
{
    // The forms were made for the columns as they were described.
    SetServerForms(nullptr, 0);
    // Each pointer is nulled after release, so a second call leaves the rows alone. The rows go in
    // the reverse of the order they were made.
    if (m_pclCurrent != nullptr) {
        REF_Release(m_pclCurrent);
        m_pclCurrent = nullptr;
    }
    if (m_pclOriginal != nullptr) {
        REF_Release(m_pclOriginal);
        m_pclOriginal = nullptr;
    }
    if (m_pclQFRecord != nullptr) {
        m_pclQFRecord->nRelease();
        m_pclQFRecord = nullptr;
    }
}

CNAColumn* CNARecord::_pclAllocColumn(CNAError* pclError, INAItemDescription* piItem)
{
    return CNADriver::s_pclDriver != nullptr ? CNADriver::s_pclDriver->pclAllocColumn(pclError, piItem) : nullptr;
}

int CNARecord::bAddColumn(INAItemDescription* piItem, CNAItemDescription* pclImported)
{
    // The driver's column comes without a reference. The temporary one taken below keeps it alive
    // while the lists take theirs and is dropped at the end.
    CNAColumn* pclColumn = _pclAllocColumn(m_pclError, piItem);
    if (pclColumn == nullptr)
        return 0;
    // The record's lists hold the column; it goes when they let it go.
    REF_AddRef(pclColumn);
    // Appends stop at the first failure. A memo column goes to m_tabColumns and m_tabMemoColumns;
    // a unique composite key goes to m_tabColumns and m_tabComposedKeyUnique; a plain column goes
    // to m_tabColumns alone.
    const bool bListed = _bAppend(m_tabColumns, pclColumn) &&
                         (!pclColumn->bIsMemo() || _bAppend(m_tabMemoColumns, pclColumn)) &&
                         (!(pclColumn->bIsComposedKey() && pclColumn->bUnique()) ||
                          _bAppend(m_tabComposedKeyUnique, pclColumn));
    // vbInit runs only when every list the column belongs to has taken it.
    const int bResult = bListed ? pclColumn->vbInit(this, pclImported) : 0;
    REF_Release(pclColumn);
    return bResult;
}

bool CNARecord::_bAppend(CColumnArray& list, CNAColumn* pclColumn)
{
    // The reference is taken only after Ajoute succeeds, so a failed append leaves the count
    // unchanged.
    if (!list.Ajoute(pclColumn))
        return false;
    CColumnArray::_AddRef(pclColumn);
    return true;
}

// Compares addresses one by one and returns -1 when the column is not listed.
int CNARecord::_nFind(const CColumnArray& list, const CNAColumn* pclColumn)
{
    for (int i = 0; i < list.nGetNbElement(); ++i) {
        if (list[i] == pclColumn)
            return i;
    }
    return -1;
}

void CNARecord::DeleteAllColumn()
{
    m_tabColumns.SupprimeTout();
}

// --- The data access ---------------------------------------------------------

const wchar_t* CNARecord::pszGetTableName() const
{
    return m_pclDataAccess != nullptr ? m_pclDataAccess->pszGetLogicalName() : L"";
}

int CNARecord::bSourceIsQuery() const
{
    return m_pclDataAccess != nullptr ? m_pclDataAccess->bIsQuery() : 0;
}

CSQLParserInfo* CNARecord::pclGetSourceQueryNoRef() const
{
    return m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetSourceQueryNoRef() : nullptr;
}

int CNARecord::bColumnKindsEnabled() const
{
    return m_pclDataAccess != nullptr ? m_pclDataAccess->bColumnKindsEnabled() : 0;
}

int CNARecord::bGetPosition(CNAPosition*)
{
    return 1;
}

// --- Rows ----------------------------------------------------------------------

int CNARecord::bEquals(const CNARecordValue* pclOther, int bMemo) const
{
    // Without a current row no value is equal.
    return m_pclCurrent != nullptr && m_pclCurrent->bEquals(pclOther, bMemo);
}

int CNARecord::bCopyToCurrentRecord(const CNARecordValue* pclSource)
{
    return m_pclCurrent != nullptr && pclSource != nullptr &&
           m_pclCurrent->bCopyRecordValue(pclSource, CNARecordValue::COPY_ALL);
}

int CNARecord::bCopyOriginalRecordToCurrentRecord()
{
    return bCopyToCurrentRecord(m_pclOriginal);
}

void CNARecord::MemosAsRead()
{
    // Null entries in the memo list are skipped.
    for (int n = 0; n < m_tabMemoColumns.nGetNbElement(); ++n)
        if (CNAColumn* pclMemo = m_tabMemoColumns[n])
            pclMemo->SetNotModified();
}

int CNARecord::bCopyCurrentRecordToOriginalRecord()
{
    // The flag and the read clock are set even when the copy below fails.
    m_bOriginalSet = 1;
    // The record's own connection comes first; the data access's connection is used only when the
    // record holds none.
    const CNAConnectionDescription* pclConnection =
        m_pclConnection != nullptr ? m_pclConnection
                                   : m_pclDataAccess != nullptr ? m_pclDataAccess->pclGetConnectionNoRef() : nullptr;
    // Without a connection no clock says when: the row counts as read last.
    m_nReadClock = pclConnection != nullptr ? pclConnection->nGetWriteClock() : UINT64_MAX;
    return m_pclOriginal != nullptr && m_pclCurrent != nullptr &&
           m_pclOriginal->bCopyRecordValue(m_pclCurrent, CNARecordValue::COPY_ALL);
}

void CNARecord::SetDeleted()
{
    if (m_pclCurrent != nullptr)
        m_pclCurrent->SetRecordState(NA_RS_DELETED);
}

int CNARecord::bSetNAQFRecord(CNAQFRecord* pclBuffer)
{
    // The columns' null flags are brought up to date only after the copy succeeded.
    if (m_pclCurrent == nullptr || pclBuffer == nullptr || !m_pclCurrent->bCopyNAQFRecord(pclBuffer))
        return 0;
    OnNAQFRecordChanged();
    return 1;
}

void CNARecord::OnNAQFRecordChanged()
{
    for (int i = 0; i < m_tabColumns.nGetNbElement(); ++i) {
        CNAColumn* pclColumn = m_tabColumns[i];
        CNAConvertVariant* pclValue = pclColumn->pclGetNAValue();
        // A column without a value, or one that is not of the plain kind, is left as it was.
        if (pclValue == nullptr || !pclColumn->bPlainKind())
            continue;
        // Neither memo nor composite key: the defined test of such a column,
        // without asking its item again.
        if (pclColumn->bPlainValueDefined())
            pclValue->SetNotNull();
        else
            pclValue->SetNull();
    }
}

int CNARecord::bUpdateChangedTypeInCurrentRecord(INADataSourceDescription* piSource)
{
    int bResult = _bAllocRecordsBuffer(piSource);
    // bResult is part of the loop condition, so the first column that fails to rebind stops the
    // loop.
    for (int i = 0; bResult && i < m_tabColumns.nGetNbElement(); ++i)
        bResult = m_tabColumns[i]->bUpdateChangedTypeInCurrentRecord();
    if (!bResult) {
        // The former row buffers are gone: a value that may still be bound
        // to one of them is unbound, so that nothing writes where they were.
        // A later rebuild binds the values again.
        for (int i = 0; i < m_tabColumns.nGetNbElement(); ++i) {
            CNAConvertVariant* pclValue = m_tabColumns[i]->pclGetNAValue();
            if (pclValue != nullptr && pclValue->eGetVarType() == NA_VT_RECORD)
                pclValue->ResetVariant();
        }
    }
    return bResult;
}

int CNARecord::bShareCurrentRecordMemoValue(CNAColumn* pclColumn)
{
    if (pclColumn == nullptr || m_pclCurrent == nullptr)
        return 0;
    const int nMemo = pclColumn->nGetMemoIndice();
    // A negative memo index means the column has no place in the memo set, so there is nothing to
    // share and the call counts as a success.
    if (nMemo < 0)
        return 1;
    return m_pclCurrent->bShareMemoValue(nMemo, pclColumn->pclGetNAValue());
}
