// Row values: attaching, copying and releasing their four parts, and reading
// and comparing their values.
#include "native/model/record_value.h"

#include <new>

#include "native/driver/driver.h"
#include "native/driver/error_object.h"
#include "native/model/qf_record.h"
#include "native/model/record_id.h"
#include "native/model/record_memo.h"
#include "native/model/server_values.h"
#include "native/model/variant_any.h"

// When no error object is given, the constructor asks the driver for one if a driver exists.
// Either way the row holds its own reference, released in the destructor. m_pclError can still be
// null when neither is present, so every error report checks it first.
CNARecordValue::CNARecordValue(CNAError* pclError) : m_pclError(pclError)
{
    if (m_pclError == nullptr && CNADriver::s_pclDriver != nullptr)
        m_pclError = CNADriver::s_pclDriver->pclAllocError();
    if (m_pclError != nullptr)
        m_pclError->AddRef();
}

CNARecordValue::~CNARecordValue()
{
    // The server values are dropped first, so _FreeNAQFRecord finds m_pclServer null and skips its
    // Reset. The identity is also released before the buffer and memo set it may point into.
    DropServerValues();
    _FreeRecordID();
    _FreeTabMemoValue();
    _FreeNAQFRecord();
    if (m_pclError != nullptr)
        m_pclError->nRelease();
}

// Records an out-of-memory error at the given site. Without an error object, the failure shows
// only through the caller's 0 return.
void CNARecordValue::_SetNoMemory(int nSite) const
{
    if (m_pclError != nullptr)
        m_pclError->SetAnyError(ANY_ERR_MEMOIRE, 0, 0, NA_SRC_RECORD, nSite, nullptr, nullptr, nullptr);
}

// A kind-1 identity stands for the row's own buffer and memo set: it follows
// them whenever either is replaced, so that it never points at a part the
// row has let go.
void CNARecordValue::_FollowParts()
{
    // Only a values-kind identity is refreshed, by copying from a null source against this row's
    // current parts. Its result is ignored, so a failed refresh does not fail the caller.
    if (m_pclRecordId != nullptr && m_pclRecordId->eGetRecordIdType() == NA_RECORDID_VALUES)
        (void)m_pclRecordId->bCopy(this, nullptr);
}

// --- Identity ---------------------------------------------------------------------

int CNARecordValue::bShareRecordID(CNARecordId* pclId)
{
    // The new identity is referenced before the old one is released, so sharing the identity
    // already held never drops its count to zero in between. A null argument just clears the
    // identity, and the result is always 1.
    if (pclId != nullptr)
        pclId->dwAddRef();
    _FreeRecordID();
    m_pclRecordId = pclId;
    return 1;
}

int CNARecordValue::bCopyRecordID(const CNARecordId* pclId)
{
    if (pclId == nullptr) {
        _FreeRecordID();
        return 1;
    }
    // An identity of another kind cannot take the given one's content; it
    // is replaced by a clone of the given kind.
    if (m_pclRecordId != nullptr && m_pclRecordId->eGetRecordIdType() == pclId->eGetRecordIdType())
        return m_pclRecordId->bCopy(this, pclId);
    // The clone is built for this row, then shared, which adds the row's reference.
    CNARecordId* pclClone = pclId->pclGetClone(this);
    if (pclClone == nullptr) {
        _SetNoMemory(NASite::kRowValueIdNoMemory);
        return 0;
    }
    return bShareRecordID(pclClone);
}

void CNARecordValue::_FreeRecordID()
{
    CNARecordId* pclId = m_pclRecordId;
    m_pclRecordId = nullptr;
    if (pclId != nullptr)
        pclId->dwRelease();
}

// --- Buffer -----------------------------------------------------------------------

int CNARecordValue::bCopyNAQFRecord(const CNAQFRecord* pclRecord)
{
    // A null source frees the buffer, which also releases the identity and empties the server
    // values.
    if (pclRecord == nullptr) {
        _FreeNAQFRecord();
        return 1;
    }
    // An existing buffer is overwritten in place, so the object that the identity and server
    // values refer to stays the same and needs no follow-up.
    if (m_pclRecord != nullptr) {
        m_pclRecord->Copy(pclRecord);
        return 1;
    }
    CNAQFRecord* pclClone = pclRecord->pclGetClone();
    if (pclClone == nullptr) {
        _SetNoMemory(NASite::kRowValueRecordNoMemory);
        return 0;
    }
    // The fresh clone carries the row's reference, and a values-kind identity is re-pointed at it.
    pclClone->AddRef();
    m_pclRecord = pclClone;
    _FollowParts();
    return 1;
}

// --- The server's values ------------------------------------------------------------

CNAServerValues* CNARecordValue::pclMakeServerValues()
{
    // The server values are created lazily on first need. On allocation failure this returns null
    // and the caller reports the error.
    if (m_pclServer == nullptr) {
        m_pclServer = new (std::nothrow) CNAServerValues;
        if (m_pclServer != nullptr)
            REF_AddRef(m_pclServer);
    }
    return m_pclServer;
}

int CNARecordValue::bCopyServerValues(const CNAServerValues* pclSource)
{
    // A null or empty source empties the row's own values but keeps the object for reuse.
    if (pclSource == nullptr || pclSource->bEmpty()) {
        if (m_pclServer != nullptr)
            m_pclServer->Reset();
        return 1;
    }
    CNAServerValues* pclOwn = pclMakeServerValues();
    if (pclOwn == nullptr || !pclOwn->bCopy(pclSource)) {
        _SetNoMemory(NASite::kRowValueRecordNoMemory);
        return 0;
    }
    return 1;
}

void CNARecordValue::DropServerValues()
{
    // The pointer is cleared before the release, so anything reached during the release sees no
    // server values; the other free methods follow the same order.
    CNAServerValues* pclServer = m_pclServer;
    m_pclServer = nullptr;
    if (pclServer != nullptr)
        REF_Release(pclServer);
}

void CNARecordValue::_FreeNAQFRecord()
{
    // A kind-1 identity points into the buffer; the server's values were
    // the buffer's.
    _FreeRecordID();
    if (m_pclServer != nullptr)
        m_pclServer->Reset();
    CNAQFRecord* pclRecord = m_pclRecord;
    m_pclRecord = nullptr;
    if (pclRecord != nullptr)
        pclRecord->nRelease();
}

// --- Memo set ---------------------------------------------------------------------

int CNARecordValue::_bAllocTabMemoValue()
{
    // The new set is allocated and referenced before the old one is freed, so a failed allocation
    // leaves the current set untouched.
    CNARecordMemo* pclMemo = new (std::nothrow) CNARecordMemo;
    if (pclMemo == nullptr) {
        _SetNoMemory(NASite::kRowValueMemoSetNoMemory);
        return 0;
    }
    pclMemo->dwAddRef();
    _FreeTabMemoValue();
    m_pclMemo = pclMemo;
    _FollowParts();
    return 1;
}

int CNARecordValue::bCopyTabMemoValue(const CNARecordMemo* pclSource)
{
    // The set is freed only when neither side has entries. Otherwise the row's set is allocated if
    // missing and filled from the source, unless both are the same object.
    const bool bSourceEntries = pclSource != nullptr && pclSource->nGetCount() > 0;
    if (!bSourceEntries && (m_pclMemo == nullptr || m_pclMemo->nGetCount() == 0)) {
        _FreeTabMemoValue();
        _FollowParts();
        return 1;
    }
    if (m_pclMemo == pclSource)
        return 1;
    if (m_pclMemo == nullptr && !_bAllocTabMemoValue())
        return 0;
    if (!m_pclMemo->bCopyRecordMemo(pclSource)) {
        _SetNoMemory(NASite::kRowValueMemoNoMemory);
        return 0;
    }
    return 1;
}

int CNARecordValue::bShareTabMemoValue(CNARecordMemo* pclMemo)
{
    // A set without entries is not shared, so the row ends up with no set, the same as one with no
    // entries.
    if (pclMemo != nullptr && pclMemo->nGetCount() > 0)
        pclMemo->dwAddRef();
    else
        pclMemo = nullptr;
    _FreeTabMemoValue();
    m_pclMemo = pclMemo;
    _FollowParts();
    return 1;
}

int CNARecordValue::bShareMemoValue(int n, CNAConvertVariant* pclValue)
{
    // Negative indexes are rejected, and the set is allocated on the first stored value.
    if (n < 0)
        return 0;
    if (m_pclMemo == nullptr && !_bAllocTabMemoValue())
        return 0;
    if (!m_pclMemo->bSetValue(n, pclValue)) {
        _SetNoMemory(NASite::kRowValueMemoNoMemory);
        return 0;
    }
    return 1;
}

int CNARecordValue::bCopyMemoValue(int n, CNAConvertVariant* pclValue)
{
    if (n < 0)
        return 0;
    // A null value is passed on to the set unchanged, with nothing to clone.
    CNAConvertVariant* pclClone = nullptr;
    if (pclValue != nullptr) {
        pclClone = pclValue->pclGetCloneVariant();
        if (pclClone == nullptr) {
            _SetNoMemory(NASite::kRowValueMemoNoMemory);
            return 0;
        }
    }
    // The set's reference is the clone's only one.
    if (!bShareMemoValue(n, pclClone)) {
        // On failure the clone never reached the set, so it is deleted here.
        delete pclClone;
        return 0;
    }
    return 1;
}

CNAConvertVariant* CNARecordValue::pclGetMemoValueNoRef(int n) const
{
    return m_pclMemo != nullptr ? m_pclMemo->pclGetNoRef(n) : nullptr;
}

CNAConvertVariant* CNARecordValue::pclGetMemoValue(int n) const
{
    // This returns a borrowed pointer plus one added reference, which the caller must release;
    // pclGetMemoValueNoRef adds none.
    CNAConvertVariant* pclValue = pclGetMemoValueNoRef(n);
    if (pclValue != nullptr)
        REF_AddRef(pclValue);
    return pclValue;
}

void CNARecordValue::_FreeTabMemoValue()
{
    CNARecordMemo* pclMemo = m_pclMemo;
    m_pclMemo = nullptr;
    if (pclMemo != nullptr)
        pclMemo->dwRelease();
}

// --- Values -----------------------------------------------------------------------

int CNARecordValue::bGetMemoValue(CAny* pclValue, int n) const
{
    if (pclValue == nullptr)
        return 0;
    // A missing entry or a failed read yields NULL and still returns 1. Only a null output fails.
    const CNAConvertVariant* pclEntry = pclGetMemoValueNoRef(n);
    if (pclEntry == nullptr || !pclEntry->bGetValue(pclValue))
        NA_SetAnyNull(*pclValue);
    return 1;
}

int CNARecordValue::bGetItemValue(CAny* pclValue, INAItemDescription* piItem) const
{
    if (pclValue == nullptr)
        return 0;
    // The buffer's value is read only when the buffer and item exist and its value is defined;
    // otherwise the output is NULL.
    if (m_pclRecord != nullptr && piItem != nullptr && m_pclRecord->bItemValueDefined(piItem, 0))
        m_pclRecord->GetItemValue(pclValue, piItem, 0);
    else
        NA_SetAnyNull(*pclValue);
    return 1;
}

int CNARecordValue::bEquals(const CNARecordValue* pclOther, int bMemo) const
{
    if (pclOther == nullptr)
        return 0;
    // The same buffer pointer, including both null, counts as equal, while only one being null
    // counts as unequal. Memo sets are compared only when bMemo is set.
    const CNAQFRecord* pclA = m_pclRecord;
    const CNAQFRecord* pclB = pclOther->m_pclRecord;
    if (pclA != pclB && (pclA == nullptr || pclB == nullptr || !pclA->bEquals(pclB)))
        return 0;
    return bMemo ? CNARecordMemo::g_bEqualsNARecordMemo(m_pclMemo, pclOther->m_pclMemo) : 1;
}

// --- Whole rows -------------------------------------------------------------------

int CNARecordValue::bCopyRecordValue(const CNARecordValue* pclSource, eCOPYFLAGS eFlags)
{
    if (pclSource == nullptr)
        return 0;
    if (pclSource == this)
        return 1;
    // The state is copied even if a later part fails, so a 0 return can leave the row partly
    // copied. The parts go in order: buffer, server values, memo, identity. The identity comes
    // last because copying a null buffer releases it.
    m_eState = pclSource->m_eState;
    const unsigned dwFlags = static_cast<unsigned>(eFlags);
    // Rows of a table named by integer keys keep no server values: nothing
    // to copy then, on the path of every row read.
    if ((dwFlags & COPY_RECORD) != 0 &&
        (!bCopyNAQFRecord(pclSource->m_pclRecord) ||
         ((pclSource->m_pclServer != nullptr || m_pclServer != nullptr) && !bCopyServerValues(pclSource->m_pclServer))))
        return 0;
    if ((dwFlags & COPY_MEMO) != 0 && !bCopyTabMemoValue(pclSource->m_pclMemo))
        return 0;
    if ((dwFlags & COPY_RECORDID) != 0 && !bCopyRecordID(pclSource->m_pclRecordId))
        return 0;
    return 1;
}

CNARecordValue* CNARecordValue::pclGetClone(eCOPYFLAGS eFlags) const
{
    // The clone shares this row's error object under its own reference. If the copy fails,
    // deleting the clone releases whatever parts it had already taken.
    CNARecordValue* pclClone = new (std::nothrow) CNARecordValue(m_pclError);
    if (pclClone == nullptr) {
        _SetNoMemory(NASite::kRowValueCloneNoMemory);
        return nullptr;
    }
    if (!pclClone->bCopyRecordValue(this, eFlags)) {
        delete pclClone;
        return nullptr;
    }
    return pclClone;
}
