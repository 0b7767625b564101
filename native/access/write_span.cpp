// The writes a transaction level holds (write_span.h), and the end of the
// level told to every data access of the connection.
#include "native/access/write_span.h"

#include <algorithm>
#include <new>

#include "native/access/data_access.h"
#include "native/driver/connection_description.h"
#include "native/model/server_values.h"

CNAWriteSpan::~CNAWriteSpan()
{
    // Keep clears each listed data access's span pointer, so none is left pointing at this span
    // once it is destroyed.
    Keep();
}

void CNAWriteSpan::_NoteAnyRowSince(uint64_t nClock)
{
    // Keeps the earliest clock, with 0 meaning none. Starting from 0, noting 50 sets 50, then 70
    // leaves 50, and 30 lowers it to 30.
    if (m_nAnyRowSince == 0 || nClock < m_nAnyRowSince)
        m_nAnyRowSince = nClock;
}

bool CNAWriteSpan::bAdd(CNADataAccess* pclDataAccess, stNAWrittenRow&& written)
{
    const uint64_t nClock = written.nClock;
    // Once kWritesFollowed rows are held, or memory runs out, a write is no longer followed row by
    // row: its clock becomes the floor. For example, with 4096 rows held, a write at clock 900
    // sets the floor to 900 unless it is already lower.
    if (m_written.size() < kWritesFollowed) {
        try {
            m_written.push_back(std::move(written));
        } catch (const std::bad_alloc&) {
            _NoteAnyRowSince(nClock);
        }
    } else {
        _NoteAnyRowSince(nClock);
    }
    return _bList(pclDataAccess);
}

bool CNAWriteSpan::_bList(CNADataAccess* pclDataAccess)
{
    CNAWriteSpan* pclFormer = pclDataAccess->pclGetWriteSpanNoRef();
    if (pclFormer == this)
        return true;
    if (pclFormer != nullptr)
        pclFormer->Remove(pclDataAccess);
    try {
        m_dataAccesses.push_back(pclDataAccess);
    } catch (const std::bad_alloc&) {
        // Unlisted, it would never learn of a roll-back.
        pclDataAccess->OnWritesUndone(NA_NOROW_WRITE_UNFOLLOWED);
        return false;
    }
    // The pointer is set only after the push succeeded, so a data access never points at a span
    // that does not list it.
    pclDataAccess->_SetWriteSpan(this);
    return true;
}

void CNAWriteSpan::Remove(CNADataAccess* pclDataAccess)
{
    const auto at = std::find(m_dataAccesses.begin(), m_dataAccesses.end(), pclDataAccess);
    if (at != m_dataAccesses.end())
        m_dataAccesses.erase(at);
    // The pointer is cleared only when it names this span, so a data access already listed
    // elsewhere keeps its current span.
    if (pclDataAccess->pclGetWriteSpanNoRef() == this)
        pclDataAccess->_SetWriteSpan(nullptr);
}

void CNAWriteSpan::NoteAnyRowWritten(uint64_t nClock)
{
    _NoteAnyRowSince(nClock);
}

void CNAWriteSpan::Keep()
{
    std::vector<CNADataAccess*> listed;
    // The list is swapped out before the pointers are cleared. The data accesses are not told,
    // since kept writes change nothing for them.
    listed.swap(m_dataAccesses);
    for (CNADataAccess* pclDataAccess : listed)
        pclDataAccess->_SetWriteSpan(nullptr);
    m_written.clear();
    m_nAnyRowSince = 0;
}

void CNAWriteSpan::Undo()
{
    CNAWriteSpan* pclThis = this;
    s_Undo(&pclThis, 1);
}

void CNAWriteSpan::JoinTo(CNAWriteSpan* pclOuter)
{
    if (pclOuter == nullptr || pclOuter == this) {
        Undo();
        return;
    }
    std::vector<stNAWrittenRow> written;
    written.swap(m_written);
    if (m_nAnyRowSince != 0)
        pclOuter->_NoteAnyRowSince(m_nAnyRowSince);
    m_nAnyRowSince = 0;
    for (stNAWrittenRow& row : written) {
        const uint64_t nClock = row.nClock;
        // The outer span's cap applies here. If it holds 4095 rows and three arrive, the first is
        // kept and the other two fold into its floor.
        if (pclOuter->m_written.size() >= kWritesFollowed) {
            pclOuter->_NoteAnyRowSince(nClock);
            continue;
        }
        try {
            pclOuter->m_written.push_back(std::move(row));
        } catch (const std::bad_alloc&) {
            pclOuter->_NoteAnyRowSince(nClock);
        }
    }
    std::vector<CNADataAccess*> listed;
    listed.swap(m_dataAccesses);
    for (CNADataAccess* pclDataAccess : listed) {
        // The pointer is cleared first so that _bList finds no former span. A failed listing
        // already tells the data access its writes are undone.
        pclDataAccess->_SetWriteSpan(nullptr);
        (void)pclOuter->_bList(pclDataAccess);
    }
}

void CNAWriteSpan::s_Undo(CNAWriteSpan* const* ppSpans, size_t nSpans)
{
    CNAConnectionDescription* pclConnection = nullptr;
    std::vector<stNAWrittenRow> written;
    stNAUndoneWrites undone;
    const auto lower = [](uint64_t* pnClock, uint64_t nClock) {
        if (nClock != 0 && (*pnClock == 0 || nClock < *pnClock))
            *pnClock = nClock;
    };
    bool bAny = false;
    for (size_t n = 0; n < nSpans; ++n) {
        CNAWriteSpan* pclSpan = ppSpans[n];
        if (pclSpan == nullptr || pclSpan->bEmpty())
            continue;
        bAny = true;
        // The connection is taken from the last non-empty span, and only that connection's data
        // accesses are walked below.
        pclConnection = pclSpan->m_pclConnection;
        lower(&undone.nAnyRowSince, pclSpan->m_nAnyRowSince);
        pclSpan->m_nAnyRowSince = 0;
        for (stNAWrittenRow& row : pclSpan->m_written) {
            lower(&undone.nFirstClock, row.nClock);
            try {
                written.push_back(std::move(row));
            } catch (const std::bad_alloc&) {
                lower(&undone.nAnyRowSince, row.nClock);
            }
        }
        pclSpan->m_written.clear();
    }
    if (!bAny)
        return;
    // A floor must also open the undo. Rows at 40 and 60 with a floor at 30 give a first clock of
    // 30. With a floor alone, nFirstClock would stay 0 and bMayHoldUndone would find nothing.
    lower(&undone.nFirstClock, undone.nAnyRowSince);
    // The vector is local, so pWritten is valid only until s_Undo returns.
    undone.pWritten = &written;
    // Every data access of the connection weighs what was undone; those
    // listed with an undone span leave it first.
    CNADataAccess* pclFirst = pclConnection != nullptr ? pclConnection->pclGetFirstDataAccessNoRef() : nullptr;
    for (CNADataAccess* pclDataAccess = pclFirst; pclDataAccess != nullptr;
         pclDataAccess = pclDataAccess->pclGetNextOnConnectionNoRef()) {
        CNAWriteSpan* pclListed = pclDataAccess->pclGetWriteSpanNoRef();
        // Only a span passed to this call counts. A data access listed with another span keeps
        // that span and weighs the undo as a reader.
        const bool bListed =
            pclListed != nullptr && std::find(ppSpans, ppSpans + nSpans, pclListed) != ppSpans + nSpans;
        if (bListed)
            pclDataAccess->_SetWriteSpan(nullptr);
        pclDataAccess->_WeighUndoneWrites(undone, bListed);
    }
    for (size_t n = 0; n < nSpans; ++n) {
        if (ppSpans[n] != nullptr) {
            // Listed data accesses of another connection, which cannot be,
            // would still point here: they are let go.
            for (CNADataAccess* pclDataAccess : ppSpans[n]->m_dataAccesses) {
                if (pclDataAccess->pclGetWriteSpanNoRef() == ppSpans[n]) {
                    pclDataAccess->_SetWriteSpan(nullptr);
                    pclDataAccess->OnWritesUndone(NA_NOROW_WRITE_UNDONE);
                }
            }
            ppSpans[n]->m_dataAccesses.clear();
        }
    }
}
