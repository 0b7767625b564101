// Rows entering, changing and leaving the row cache, with their identity
// hash entries.
#include "native/model/record_cache.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

// Two keys match only when they are the same address, so among rows of equal bytes only the entry
// stored under one row's own identity copy is matched.
int nCompareAddresses(const void* a, const void* b)
{
    return a == b ? 0 : 1;
}

// A row index is kept directly in the hash value's pointer bits; nIndexOf reverses it, so row 5 is
// stored as (void*)5 and read back as 5.
void* pIndexValue(int n)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

int nIndexOf(void* pValue)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(pValue));
}

// A null set and a set with 0 entries both count as none: only sets with entries are copied into
// the cache.
bool bHasEntries(const CNARecordMemo* pclMemo)
{
    return pclMemo != nullptr && pclMemo->nGetCount() > 0;
}

}  // namespace

// --- The memo array ---------------------------------------------------------------

int CNARecordCache::CMemoArray::bSet(int n, CNARecordMemo* pclMemo)
{
    if (n < 0)
        return 0;
    // The former set is read before Etend overwrites slot n, so that it can be released
    // afterwards.
    CNARecordMemo* pclFormer = pclGet(n);
    CNARecordMemo* const pclNull = nullptr;
    if (!Etend(n, pclMemo, pclNull))
        return 0;
    // The reference on the new set is taken before the former one is released, so that setting a
    // slot to the set it already holds does not drop its last reference first.
    _AddRef(pclMemo);
    _Release(pclFormer);
    return 1;
}

void CNARecordCache::CMemoArray::Remove(int n)
{
    // pclGet answers null outside the array, so reading before the bounds check is harmless; the
    // set is released only after its slot has left the array.
    CNARecordMemo* pclMemo = pclGet(n);
    if (n < 0 || n >= nGetNbElement())
        return;
    Supprime(n, 1);
    _Release(pclMemo);
}

void CNARecordCache::CMemoArray::Truncate(int nCount)
{
    // Sets are removed one at a time from the end, so each one is released; a count of 0 or less
    // empties the array.
    while (nGetNbElement() > nCount)
        Remove(nGetNbElement() - 1);
}

CNARecordMemo* CNARecordCache::_pclNewMemo(int n, bool bInsert)
{
    if (n < 0)
        return nullptr;
    auto* pclMemo = new (std::nothrow) CNARecordMemo;
    if (pclMemo == nullptr)
        return nullptr;
    // Inserted below the array's end, the later rows' sets move up with
    // their rows.
    bool bDone;
    // Below the array's end, the set is inserted so that later rows' sets move up; at or past the
    // end, bSet extends the array with nulls up to n.
    if (bInsert && n < m_tabMemo.nGetNbElement()) {
        bDone = m_tabMemo.Insere(pclMemo, n);
        if (bDone)
            CMemoArray::_AddRef(pclMemo);
    } else {
        bDone = m_tabMemo.bSet(n, pclMemo);
    }
    if (!bDone) {
        // No reference was taken on a set that was not placed, so it is deleted here.
        delete pclMemo;
        return nullptr;
    }
    return pclMemo;
}

CNARecordMemo* CNARecordCache::_pclGetRecordMemo(int n)
{
    CNARecordMemo* pclMemo = m_tabMemo.pclGet(n);
    // The row's existing set is reused, so a copy goes into the same object that a stored kind-1
    // identity of that row points at.
    return pclMemo != nullptr ? pclMemo : _pclNewMemo(n, false);
}

CNARecordMemo* CNARecordCache::_pclSetMemo(int n, const CNARecordMemo* pclMemo)
{
    // Null here for a set without entries changes nothing; callers treat it as a failure only when
    // the row has entries.
    if (!bHasEntries(pclMemo))
        return nullptr;
    CNARecordMemo* pclOwn = _pclGetRecordMemo(n);
    return pclOwn != nullptr && pclOwn->bCopyRecordMemo(pclMemo) ? pclOwn : nullptr;
}

CNARecordMemo* CNARecordCache::pclInsertRecordMemo(int n)
{
    return _pclNewMemo(n, true);
}

CNARecordMemo* CNARecordCache::_InsertMemo(int n, const CNARecordMemo* pclMemo)
{
    if (!bHasEntries(pclMemo))
        return nullptr;
    CNARecordMemo* pclOwn = pclInsertRecordMemo(n);
    if (pclOwn == nullptr)
        return nullptr;
    if (!pclOwn->bCopyRecordMemo(pclMemo)) {
        // The inserted slot is removed again, which releases the set and moves the later sets back
        // down.
        m_tabMemo.Remove(n);
        return nullptr;
    }
    return pclOwn;
}

// --- The identity hash ------------------------------------------------------------

void CNARecordCache::_SetRecordIdType(const CNARecordValue* pclRow)
{
    const CNARecordId* pclId = pclRow != nullptr ? pclRow->pclGetRecordIDNoRef() : nullptr;
    // The kind is fixed once, by the first row whose identity is kind 1 (by values) or by row id;
    // rows with other kinds leave it unset.
    if (m_eRecordIdType != NA_RECORDID_NONE || pclId == nullptr)
        return;
    const eNA_RECORDIDTYPE eKind = pclId->eGetRecordIdType();
    if (eKind != NA_RECORDID_VALUES && eKind != NA_RECORDID_ROWID)
        return;
    m_eRecordIdType = eKind;
    pclId->SetHashTableFct_SerializedObject(&m_clHash);
}

void CNARecordCache::_HashAddID(int n, const unsigned char* pbyKey)
{
    // A null key is a row without an identity of the cache's kind: no entry.
    if (pbyKey != nullptr)
        (void)m_clHash.bAddElement(const_cast<unsigned char*>(pbyKey), pIndexValue(n));
}

void CNARecordCache::_HashShift(int nFrom, int nDelta)
{
    // Each entry is visited, and indexes at or above nFrom move. Inserting at 2 among rows 0 to 4
    // turns entries 2, 3 and 4 into 3, 4 and 5.
    if (m_clHash.dwGetNumElement() == 0)
        return;
    unsigned int dwCursor = 0;
    void* pValue = nullptr;
    while (m_clHash.bParseTable(&dwCursor, 0, &pValue, nullptr)) {
        const int n = nIndexOf(pValue);
        if (n >= nFrom)
            (void)m_clHash.bParseSetElement(dwCursor, pIndexValue(n + nDelta), nullptr);
    }
}

void CNARecordCache::_HashInsertID(int n, const unsigned char* pbyKey)
{
    // The indexes are shifted first, so that the new row's entry at n is not moved along with the
    // rest.
    _HashShift(n, 1);
    _HashAddID(n, pbyKey);
}

void CNARecordCache::_HashDeleteID(int n)
{
    // A reserved identity entry answers null: that row has no hash entry.
    const unsigned char* pbyKey = m_clIds.pbyGetElement(n);
    if (pbyKey == nullptr)
        return;
    // Rows of equal bytes have keys that compare equal: the entry of row n
    // is the one stored under row n's own address, and only that one goes.
    const CHashTableBounce::PFCMP pfCmp = m_clHash.pfGetCmp();
    // The stored 32-bit hash still finds the bucket; only the comparison is swapped, and it is
    // restored afterwards.
    m_clHash.SetCmp(&nCompareAddresses);
    (void)m_clHash.bDeleteElement(pbyKey, nullptr, nullptr);
    m_clHash.SetCmp(pfCmp);
}

// --- Rows in ----------------------------------------------------------------------

unsigned char* CNARecordCache::_pbyStoreId(const CNARecordValue* pclRow, const unsigned char* pbyRecord,
                                           const CNARecordMemo* pclMemo, int nWriteAt,
                                           CSimpleTableBlocks::stENTRY* pstEntry, bool* pbFailed)
{
    *pbFailed = false;
    const CNARecordId* pclId = pclRow != nullptr ? pclRow->pclGetRecordIDNoRef() : nullptr;
    // A row whose identity is absent or of another kind stores no identity, and this is not a
    // failure.
    if (pclId == nullptr || pclId->eGetRecordIdType() != m_eRecordIdType)
        return nullptr;
    unsigned char* pbyKey = nullptr;
    if (m_eRecordIdType == NA_RECORDID_VALUES) {
        // The key stands for the cache's own copy of the bytes, which lives
        // as long as the row is cached; a row by values without bytes has no
        // identity here.
        if (pbyRecord == nullptr)
            return nullptr;
        // The kind-1 key is built over the cache's own bytes and memo set, so it stays valid while
        // the caller's row changes. pbyRecord is non-null only when the row had a buffer.
        const CNARecordId_RecordValues clOwn(pbyRecord, pclRow->pclGetNAQFRecordNoRef()->nGetBufferSize(), pclMemo);
        // An index of 0 or more writes over that row's entry (an update); -1 stores a new element
        // and reports its entry.
        pbyKey = nWriteAt >= 0 ? m_clIds.pbyWrite(nWriteAt, clOwn) : m_clIds.pbyStore(clOwn, pstEntry);
    } else {
        pbyKey = nWriteAt >= 0 ? m_clIds.pbyWrite(nWriteAt, *pclId) : m_clIds.pbyStore(*pclId, pstEntry);
    }
    *pbFailed = pbyKey == nullptr;
    return pbyKey;
}

bool CNARecordCache::s_bHasServerValues(const CNARecordValue* pclRow)
{
    const CNAServerValues* pclServer = pclRow != nullptr ? pclRow->pclGetServerValuesNoRef() : nullptr;
    return pclServer != nullptr && !pclServer->bEmpty();
}

bool CNARecordCache::_bStoreServerValues(const CNARecordValue* pclRow, CSimpleTableBlocks::stENTRY* pstEntry)
{
    *pstEntry = CSimpleTableBlocks::kReservedEntry;
    return !s_bHasServerValues(pclRow) || m_clServer.pbyStore(*pclRow->pclGetServerValuesNoRef(), pstEntry) != nullptr;
}

bool CNARecordCache::_bServerEntriesUpTo(int n, int nMore)
{
    // For n = 5 with 3 entries and nMore = 1, room for 3 is made and 2 reserved entries are
    // appended, leaving 5.
    const int nMissing = n - m_clServer.nGetCount();
    if (!m_clServer.bReserveEntries((nMissing > 0 ? nMissing : 0) + nMore))
        return false;
    while (m_clServer.nGetCount() < n)
        m_clServer.AppendEntry(CSimpleTableBlocks::kReservedEntry);
    return true;
}

int CNARecordCache::_nPlace(const CNARecordValue* pclRow, int n)
{
    const int nRows = nGetRowCount();
    // n equal to the row count is an append.
    const bool bInsert = n < nRows;
    const int nMemoBefore = m_tabMemo.nGetNbElement();
    // Room first: once the row's elements are stored, adding its entries,
    // its state and its memo slot cannot fail.
    // Rows without server values (a table named by integer keys) take no
    // entry there: only a row that has some, or one inserted before the
    // last entry, does.
    const bool bServerValues = s_bHasServerValues(pclRow);
    // An insert below the server table's end needs an entry even without values, so that later
    // entries stay aligned with their rows.
    const bool bServerEntry = bServerValues || (bInsert && n < m_clServer.nGetCount());
    // All room is taken before anything is stored. For a row at 5 when the server table has 2
    // entries, room for 4 entries is made: 3 reserved ones for rows 2 to 4, and 1 for the row.
    if (!m_clRecords.bReserveEntry() || !m_clIds.bReserveEntry() ||
        (bServerEntry && !m_clServer.bReserveEntries(std::max(n - m_clServer.nGetCount(), 0) + 1)) ||
        !m_tabStates.AgranditMemoire(1) ||
        (bInsert && n < nMemoBefore && !m_tabMemo.AgranditMemoire(1)))
        return -1;

    const eNA_RECORDIDTYPE eKindBefore = m_eRecordIdType;
    CNARecordValue* const pclTemplateBefore = m_pclTemplate;
    bool bMemoSlot = false;
    // The memo array, template and identity kind are put back as they were. A slot inserted at n
    // is removed; otherwise the array is cut back to its former length, which drops a set made
    // past the end.
    const auto Undo = [&] {
        if (bMemoSlot)
            m_tabMemo.Remove(n);
        else
            m_tabMemo.Truncate(nMemoBefore);
        if (m_pclTemplate != pclTemplateBefore) {
            m_pclTemplate->nRelease();
            m_pclTemplate = pclTemplateBefore;
        }
        if (m_eRecordIdType != eKindBefore) {
            m_eRecordIdType = eKindBefore;
            // While the kind is unset, identity lookups answer -1 before they reach the hash.
            m_clHash.SetCmp(&nCompareAddresses);
        }
        return -1;
    };

    // A null row (the padding Insere appends) keeps all three entries reserved and enters as
    // deleted.
    CSimpleTableBlocks::stENTRY stRecord = CSimpleTableBlocks::kReservedEntry;
    CSimpleTableBlocks::stENTRY stId = CSimpleTableBlocks::kReservedEntry;
    CSimpleTableBlocks::stENTRY stServer = CSimpleTableBlocks::kReservedEntry;
    unsigned char* pbyKey = nullptr;
    if (pclRow != nullptr) {
        // The kind is set before the identity is stored, so the first row that has an identity
        // decides it.
        _SetRecordIdType(pclRow);
        if (m_pclTemplate == nullptr) {
            // The template is cloned from the first non-null row and kept with a reference; reads
            // and comparisons use it.
            m_pclTemplate = pclRow->pclGetClone(static_cast<CNARecordValue::eCOPYFLAGS>(5));
            if (m_pclTemplate == nullptr)
                return Undo();
            REF_AddRef(m_pclTemplate);
        }
        const CNAQFRecord* pclRecord = pclRow->pclGetNAQFRecordNoRef();
        unsigned char* pbyRecord = nullptr;
        if (pclRecord != nullptr && (pbyRecord = m_clRecords.pbyStore(*pclRecord, &stRecord)) == nullptr)
            return Undo();
        if (!_bStoreServerValues(pclRow, &stServer))
            return Undo();
        const CNARecordMemo* pclRowMemo = pclRow->pclGetRecordMemoNoRef();
        CNARecordMemo* pclMemo = nullptr;
        if (bInsert && n < nMemoBefore) {
            // The later rows' sets move up with their rows.
            bMemoSlot = true;
            if (bHasEntries(pclRowMemo))
                pclMemo = _InsertMemo(n, pclRowMemo);
            else
                (void)m_tabMemo.Insere(nullptr, n);
            // _InsertMemo has already taken back any slot it inserted, so Undo must not remove
            // slot n again.
            if (bHasEntries(pclRowMemo) && pclMemo == nullptr) {
                bMemoSlot = false;
                return Undo();
            }
        } else if (bHasEntries(pclRowMemo) && (pclMemo = _pclSetMemo(n, pclRowMemo)) == nullptr) {
            return Undo();
        }
        bool bFailed = false;
        pbyKey = _pbyStoreId(pclRow, pbyRecord, pclMemo, -1, &stId, &bFailed);
        if (bFailed)
            return Undo();
    } else if (bInsert && n < nMemoBefore) {
        bMemoSlot = true;
        (void)m_tabMemo.Insere(nullptr, n);
    }

    if (bInsert)
        _HashShift(n, 1);
    // If the add fails, the shift just made is reversed from n + 1, which is where the former row
    // n's entry went.
    if (pbyKey != nullptr && !m_clHash.bAddElement(pbyKey, pIndexValue(n))) {
        if (bInsert)
            _HashShift(n + 1, -1);
        return Undo();
    }
    const eNA_RECORDSTATE eState = pclRow != nullptr ? pclRow->eGetRecordState() : NA_RS_DELETED;
    if (bServerEntry) {
        // Room for any padding and for this entry was made at the start, so these steps cannot
        // fail.
        if (n < m_clServer.nGetCount()) {
            m_clServer.InsertEntry(stServer, n);
        } else {
            (void)_bServerEntriesUpTo(n, 0);
            m_clServer.AppendEntry(stServer);
        }
    }
    // The states table grew earlier, so its results are not checked.
    if (bInsert) {
        m_clRecords.InsertEntry(stRecord, n);
        m_clIds.InsertEntry(stId, n);
        (void)m_tabStates.Insere(eState, n);
    } else {
        m_clRecords.AppendEntry(stRecord);
        m_clIds.AppendEntry(stId);
        (void)m_tabStates.Ajoute(eState);
    }
    if (eState == NA_RS_DELETED)
        ++m_nDeleted;
    return n;
}

int CNARecordCache::nAjoute(const CNARecordValue* pclRow)
{
    // Appends go through the virtual _nAjoute, so a derived cache's own append (and its extra
    // per-row data) is used.
    return _nAjoute(pclRow);
}

int CNARecordCache::_nAjoute(const CNARecordValue* pclRow)
{
    return _nPlace(pclRow, nGetRowCount());
}

int CNARecordCache::_Insere(const CNARecordValue* pclRow, unsigned n)
{
    // Only below the row count; Insere handles n at or past the end.
    if (n >= static_cast<unsigned>(nGetRowCount()))
        return -1;
    return _nPlace(pclRow, static_cast<int>(n));
}

int CNARecordCache::Insere(const CNARecordValue* pclRow, unsigned n)
{
    // A cache that refuses appends (the saved positions') stops the filling
    // at once.
    while (static_cast<unsigned>(nGetRowCount()) < n) {
        // Each padding row is reserved and deleted. For n = 3 with 1 row, two null rows are
        // appended, then the row.
        if (nAjoute(nullptr) < 0)
            return -1;
    }
    if (static_cast<unsigned>(nGetRowCount()) == n)
        return nAjoute(pclRow);
    return _Insere(pclRow, n);
}

// --- Rows changed -----------------------------------------------------------------

int CNARecordCache::_FailUpdate(unsigned n)
{
    // The hash entry is already gone (Update removes it first), so only the entries and the state
    // are left to mark.
    m_clRecords.SetReserved(static_cast<int>(n));
    m_clIds.SetReserved(static_cast<int>(n));
    if (static_cast<int>(n) < m_clServer.nGetCount())
        m_clServer.SetReserved(static_cast<int>(n));
    SetRecordState(static_cast<int>(n), NA_RS_DELETED);
    return 0;
}

int CNARecordCache::Update(unsigned n, const CNARecordValue* pclRow)
{
    if (n >= static_cast<unsigned>(nGetRowCount()))
        return 0;
    const int i = static_cast<int>(n);
    // A cache without a kind yet takes it from the new row.
    _SetRecordIdType(pclRow);
    // The old entry is removed by its address while row n's former identity is still stored,
    // before that identity is overwritten.
    _HashDeleteID(i);
    // A null row makes row n reserved and deleted, and this still answers 1.
    if (pclRow == nullptr) {
        _FailUpdate(n);
        return 1;
    }
    // The new bytes and identity go over the stored ones when they fit,
    // else they are stored anew: never past an element.
    const CNAQFRecord* pclRecord = pclRow->pclGetNAQFRecordNoRef();
    unsigned char* pbyRecord = nullptr;
    if (pclRecord != nullptr) {
        if ((pbyRecord = m_clRecords.pbyWrite(i, *pclRecord)) == nullptr)
            return _FailUpdate(n);
    } else {
        m_clRecords.SetReserved(i);
    }
    // The row's server values over the stored ones, or none.
    if (!s_bHasServerValues(pclRow)) {
        if (i < m_clServer.nGetCount())
            m_clServer.SetReserved(i);
    } else if (!_bServerEntriesUpTo(i + 1, 0) || m_clServer.pbyWrite(i, *pclRow->pclGetServerValuesNoRef()) == nullptr) {
        return _FailUpdate(n);
    }
    // A row without memo values keeps none of the former row's.
    CNARecordMemo* pclMemo = nullptr;
    if (bHasEntries(pclRow->pclGetRecordMemoNoRef())) {
        if ((pclMemo = _pclSetMemo(i, pclRow->pclGetRecordMemoNoRef())) == nullptr)
            return _FailUpdate(n);
    } else if (m_tabMemo.pclGet(i) != nullptr) {
        (void)m_tabMemo.bSet(i, nullptr);
    }
    bool bFailed = false;
    unsigned char* pbyKey = _pbyStoreId(pclRow, pbyRecord, pclMemo, i, nullptr, &bFailed);
    if (bFailed)
        return _FailUpdate(n);
    // A row without an identity of the cache's kind gets a reserved entry, so no stale identity
    // stays for that row.
    if (pbyKey == nullptr)
        m_clIds.SetReserved(i);
    else if (!m_clHash.bAddElement(pbyKey, pIndexValue(i)))
        return _FailUpdate(n);
    SetRecordState(i, pclRow->eGetRecordState());
    return 1;
}

int CNARecordCache::nOnNotifyOperation(int eQueryType, const CNARecordValue* pclNew, const CNARecordValue* pclOld,
                                       unsigned, int bAtFront)
{
    constexpr int kUpdate = 2, kInsert = 3, kDelete = 4;
    if (eQueryType == kInsert) {
        // The answer is 0 even when the insert is refused.
        if (bAtFront) {
            (void)Insere(pclNew, 0);
            return 0;
        }
        return nAjoute(pclNew);
    }
    // Updates and deletes find the row by the old row's identity; a row that is not cached answers
    // -1.
    const int n = nGetRecordIndice(pclOld);
    if (n < 0)
        return -1;
    // Update's result is ignored. Query types other than 2, 3 and 4 change nothing and answer the
    // found index.
    if (eQueryType == kUpdate)
        (void)Update(static_cast<unsigned>(n), pclNew);
    else if (eQueryType == kDelete && eGetRecordState(n) != NA_RS_DELETED)
        SetRecordState(n, NA_RS_DELETED);
    return n;
}

// --- Rows out ---------------------------------------------------------------------

void CNARecordCache::Supprime(unsigned n)
{
    if (n >= static_cast<unsigned>(nGetRowCount()))
        return;
    const int i = static_cast<int>(n);
    // Row n's own entry first: afterwards "row n" is the next row.
    _HashDeleteID(i);
    m_clRecords.RemoveEntry(i);
    m_clIds.RemoveEntry(i);
    if (i < m_clServer.nGetCount())
        m_clServer.RemoveEntry(i);
    m_tabMemo.Remove(i);
    if (m_tabStates[i] == NA_RS_DELETED)
        --m_nDeleted;
    m_tabStates.Supprime(i, 1);
    // Row n's entry is already gone, so only the rows above move down: removing row 1 of 4 turns
    // entries 2 and 3 into 1 and 2.
    _HashShift(i + 1, -1);
}

void CNARecordCache::SupprimeTout()
{
    // Only the fetch-complete bit is cleared; the other flags stay.
    m_dwFlags &= ~kFetchComplete;
    // The hash is cleared before the identity table, whose elements its keys point into.
    m_clHash.DeleteAll(7);
    m_clRecords.Vide();
    m_clIds.Vide();
    m_clServer.Vide();
    m_tabMemo.SupprimeTout();
    m_tabStates.SupprimeToutEtLibere();
    m_nDeleted = 0;
}
