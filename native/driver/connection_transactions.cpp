// The connection's transactions: its outermost level, made by the first
// begin and kept until the connection ends, and the plain statements that
// the outermost level sends.
#include <new>
#include <vector>

#include "common/system/dllres.h"
#include "common/system/x_error.h"
#include "native/access/data_access.h"
#include "native/access/write_span.h"
#include "native/driver/connection_description.h"
#include "native/driver/error_object.h"
#include "native/driver/error_sites.h"
#include "native/driver/transaction.h"

int CNAConnectionDescription::bTransactionBeginDirect(CNAError* pclError)
{
    // The three Direct forms send the bare statement through an internal statement, outside the
    // transaction object and its levels.
    return bExecuteQueryNoResult(pclError, L"BEGIN");
}

int CNAConnectionDescription::bTransactionCommitDirect(CNAError* pclError)
{
    return bExecuteQueryNoResult(pclError, L"COMMIT");
}

int CNAConnectionDescription::bTransactionRollBackDirect(CNAError* pclError)
{
    return bExecuteQueryNoResult(pclError, L"ROLLBACK");
}

int CNAConnectionDescription::bTransactionBegin(CNAError* pclError, const wchar_t* pszName)
{
    // The connection must be open before any transaction object is made or any statement is sent.
    if (!bOpen(pclError))
        return 0;
    // Its BEGIN would commit what the server holds since the host's text
    // transaction ended.
    if (bTextTransactionEnded() && !_bTransactionOpened()) {
        // The site raised depends on how the host's text transaction ended: session lost, rolled
        // back, or uncertain.
        RaiseTextTransactionEnded(pclError, NASite::kBeginSessionTransactionLost, NASite::kBeginTextRolledBack,
                                  NASite::kBeginTextEnded);
        return 0;
    }
    // The outermost transaction object is made by the first begin only and reused by every later
    // begin. The connection holds its own reference to it.
    if (m_pclTransaction == nullptr) {
        CNATransaction* pclTransaction = pclAllocTransaction();
        if (pclTransaction == nullptr) {
            if (pclError != nullptr)
                pclError->SetOutOfMemory(NA_SRC_TRANSACTION, 0);
            return 0;
        }
        REF_AddRef(pclTransaction);
        m_pclTransaction = pclTransaction;
    }
    // If the outermost level is already active, this begin opens an inner level under it.
    // Otherwise it starts the outermost level.
    if (m_pclTransaction->bActive())
        return m_pclTransaction->bInternalTransactionBegin(pclError, pszName);
    const int bBegun = m_pclTransaction->bBegin(pclError, pszName, 0);
    // Its BEGIN committed what the session held of its own.
    if (bBegun)
        EndSessionWrites(true);
    return bBegun;
}

// This returns the span of the innermost open level. Outside a transaction, it returns the session
// span only when the session holds writes. It returns 1 with a null span when nothing is to be
// held, and returns 0 only when the session span cannot be allocated.
int CNAConnectionDescription::bGetWriteSpan(CNAWriteSpan** ppclSpan)
{
    *ppclSpan = nullptr;
    if (_bTransactionOpened()) {
        CNATransaction* pclLevel = m_pclTransaction;
        // The walk goes down while a level has an inner level opened, stopping at the deepest one.
        while (pclLevel->_bInternalTransactionOpened())
            pclLevel = pclLevel->pclGetInnerNoRef();
        return pclLevel->bGetWriteSpan(ppclSpan);
    }
    if (!_bSessionHoldsWrites())
        return 1;
    // The span is made once with nothrow, so a failed allocation shows up as a 0 return instead of
    // an exception.
    if (m_pclSessionWrites == nullptr)
        m_pclSessionWrites = new (std::nothrow) CNAWriteSpan(this);
    *ppclSpan = m_pclSessionWrites;
    return m_pclSessionWrites != nullptr;
}

void CNAConnectionDescription::UndoAllWrites()
{
    // The session span comes first, then each level from outermost to innermost. s_Undo receives
    // them together in one call.
    std::vector<CNAWriteSpan*> spans;
    try {
        spans.push_back(m_pclSessionWrites);
        for (CNATransaction* pclLevel = m_pclTransaction; pclLevel != nullptr; pclLevel = pclLevel->pclGetInnerNoRef())
            spans.push_back(pclLevel->pclGetWriteSpanNoRef());
    } catch (const std::bad_alloc&) {
        // One by one then: a row read in one span's time and written in
        // another's may be missed only here, where memory ran out.
        if (m_pclSessionWrites != nullptr)
            m_pclSessionWrites->Undo();
        for (CNATransaction* pclLevel = m_pclTransaction; pclLevel != nullptr;
             pclLevel = pclLevel->pclGetInnerNoRef()) {
            if (pclLevel->pclGetWriteSpanNoRef() != nullptr)
                pclLevel->pclGetWriteSpanNoRef()->Undo();
        }
        return;
    }
    CNAWriteSpan::s_Undo(spans.data(), spans.size());
}

bool CNAConnectionDescription::bAnyWriteHeld() const
{
    // This is true as soon as the session span or the span of any level holds a write. An empty
    // chain yields false.
    if (m_pclSessionWrites != nullptr && !m_pclSessionWrites->bEmpty())
        return true;
    for (CNATransaction* pclLevel = m_pclTransaction; pclLevel != nullptr; pclLevel = pclLevel->pclGetInnerNoRef()) {
        if (pclLevel->pclGetWriteSpanNoRef() != nullptr && !pclLevel->pclGetWriteSpanNoRef()->bEmpty())
            return true;
    }
    return false;
}

void CNAConnectionDescription::NoteHostTextWrites()
{
    CNAWriteSpan* pclSpan = nullptr;
    if (!bGetWriteSpan(&pclSpan)) {
        // No span can hold it (memory ran out): the most that can be done
        // without one is to take what is open as undone now.
        UndoAllWrites();
        return;
    }
    // Success with a null span means neither a transaction nor the session holds writes, so
    // nothing is noted.
    if (pclSpan != nullptr)
        pclSpan->NoteAnyRowWritten(nNextWriteClock());
}

void CNAConnectionDescription::_RegisterDataAccess(CNADataAccess* pclDataAccess)
{
    // The access is pushed on the front of a doubly linked list. The new node has no previous and
    // links to the old head, and the old head's previous becomes the new node.
    pclDataAccess->_SetConnectionLinks(nullptr, m_pclFirstDataAccess);
    if (m_pclFirstDataAccess != nullptr)
        m_pclFirstDataAccess->_SetConnectionLinks(pclDataAccess, m_pclFirstDataAccess->pclGetNextOnConnectionNoRef());
    m_pclFirstDataAccess = pclDataAccess;
}

void CNAConnectionDescription::_UnregisterDataAccess(CNADataAccess* pclDataAccess)
{
    CNADataAccess* pclPrevious = pclDataAccess->pclGetPreviousOnConnectionNoRef();
    CNADataAccess* pclNext = pclDataAccess->pclGetNextOnConnectionNoRef();
    // With no previous, the node is the head only if the connection points at it; then the head
    // moves to its next.
    if (pclPrevious != nullptr)
        pclPrevious->_SetConnectionLinks(pclPrevious->pclGetPreviousOnConnectionNoRef(), pclNext);
    else if (m_pclFirstDataAccess == pclDataAccess)
        m_pclFirstDataAccess = pclNext;
    if (pclNext != nullptr)
        pclNext->_SetConnectionLinks(pclPrevious, pclNext->pclGetNextOnConnectionNoRef());
    // Both links are cleared, so a second unregister finds no neighbours and changes no other
    // node.
    pclDataAccess->_SetConnectionLinks(nullptr, nullptr);
}

bool CNAConnectionDescription::bSessionWritesHeld() const
{
    return m_pclSessionWrites != nullptr && !m_pclSessionWrites->bEmpty();
}

void CNAConnectionDescription::EndSessionWrites(bool bKept)
{
    if (m_pclSessionWrites == nullptr)
        return;
    // Keep is used when the server committed the session's writes; Undo when they were rolled
    // back. There is nothing to do without a span.
    if (bKept)
        m_pclSessionWrites->Keep();
    else
        m_pclSessionWrites->Undo();
}

int CNAConnectionDescription::_bEndTransaction(CNAError* pclError, const wchar_t* pszName,
                                               int (CNATransaction::*pfnEnd)(CNAError*, const wchar_t*),
                                               const stNAErrorSite& siteWithout)
{
    // Commit and rollback share this path through the member pointer. With no transaction object,
    // siteWithout is raised, carrying the name, or empty for a null name.
    if (m_pclTransaction == nullptr) {
        CNAError::g_RaiseSiteError(pclError, siteWithout, this, nullptr, nullptr, pszName != nullptr ? pszName : L"");
        return 0;
    }
    // This is read before the end call, since that call may change whether the transaction is
    // active.
    const bool bEndedByServer = m_pclTransaction->bRolledBackByServer() && m_pclTransaction->bActive();
    const int bDone = (m_pclTransaction->*pfnEnd)(pclError, pszName);
    // A commit refused because the server ended the transaction has ended
    // it all the same once no level is left active.
    if (bDone || (bEndedByServer && !m_pclTransaction->bActive()))
        _CancelRecordLock(m_pclTransaction);
    return bDone;
}

int CNAConnectionDescription::bTransactionCommit(CNAError* pclError, const wchar_t* pszName)
{
    // This is the same check as in begin: a commit cannot proceed when the text transaction ended
    // outside any open transaction.
    if (bTextTransactionEnded() && !_bTransactionOpened()) {
        RaiseTextTransactionEnded(pclError, NASite::kCommitSessionTransactionLost, NASite::kCommitTextRolledBack,
                                  NASite::kCommitTextEnded);
        return 0;
    }
    return _bEndTransaction(pclError, pszName, &CNATransaction::bCommit, NASite::kCommitWithoutTransaction);
}

int CNAConnectionDescription::bTransactionRollBack(CNAError* pclError, const wchar_t* pszName)
{
    // Unlike commit, rollback raises nothing in this case. It clears the recorded end, drops the
    // session's writes and returns 1.
    if (bTextTransactionEnded() && !_bTransactionOpened()) {
        // A lost session took the transaction with it; otherwise what the
        // server held since goes, and its failure is no failure of this end.
        const bool bHeld = !bSessionTransactionLost();
        ClearTextTransactionEnded();
        if (bHeld)
            (void)bTransactionRollBackDirect(nullptr);
        EndSessionWrites(false);
        return 1;
    }
    return _bEndTransaction(pclError, pszName, &CNATransaction::bRollBack, NASite::kRollBackWithoutTransaction);
}

void CNAConnectionDescription::SetTextTransactionEnded(eTextTransactionEnd eEnd, unsigned nCode,
                                                       const wchar_t* pszMessage)
{
    // The first end recorded wins, together with its code and message. The only later change is
    // RolledBack becoming Uncertain. For example, RolledBack followed by SessionLost stays
    // RolledBack.
    if (m_eTextTransactionEnd == eTextTransactionEnd::None) {
        m_eTextTransactionEnd = eEnd;
        m_nTextEndCode = nCode;
        m_csTextEndMessage.Set(pszMessage);
    } else if (m_eTextTransactionEnd == eTextTransactionEnd::RolledBack && eEnd == eTextTransactionEnd::Uncertain) {
        m_eTextTransactionEnd = eEnd;
    }
}

void CNAConnectionDescription::SetTextTransactionCommittedBy(const wchar_t* pszStatement)
{
    // An end state of None or SessionLost ignores the statement. Any other state becomes Uncertain
    // and keeps the first statement named, or "?" when none is given.
    if (m_eTextTransactionEnd == eTextTransactionEnd::None || m_eTextTransactionEnd == eTextTransactionEnd::SessionLost)
        return;
    m_eTextTransactionEnd = eTextTransactionEnd::Uncertain;
    if (m_csTextCommittedBy.cGetChar(0) == 0)
        m_csTextCommittedBy.Set(pszStatement != nullptr && pszStatement[0] != 0 ? pszStatement : L"?");
}

void CNAConnectionDescription::ClearTextTransactionEnded()
{
    // All four pieces are cleared together, so the next begin or commit passes the ended-text
    // check.
    m_eTextTransactionEnd = eTextTransactionEnd::None;
    m_nTextEndCode = 0;
    m_csTextEndMessage.Vide();
    m_csTextCommittedBy.Vide();
}

void CNAConnectionDescription::RaiseTextTransactionEnded(CNAError* pclError, const stNAErrorSite& siteLost,
                                                         const stNAErrorSite& siteRolledBack,
                                                         const stNAErrorSite& siteUncertain)
{
    // An uncertain end with a recorded statement names that statement instead of the server's code
    // and message.
    if (m_eTextTransactionEnd == eTextTransactionEnd::Uncertain && m_csTextCommittedBy.cGetChar(0) != 0) {
        RaiseEndedByStatement(pclError, siteUncertain, NASite::kCommittedByStatementMessage,
                              m_csTextCommittedBy.pszGet());
        return;
    }
    // SessionLost maps to siteLost and Uncertain to siteUncertain. Any other state, None included,
    // maps to siteRolledBack.
    const stNAErrorSite& site = m_eTextTransactionEnd == eTextTransactionEnd::SessionLost  ? siteLost
                                : m_eTextTransactionEnd == eTextTransactionEnd::Uncertain ? siteUncertain
                                                                                           : siteRolledBack;
    RaiseWithServerCause(pclError, site, m_nTextEndCode, m_csTextEndMessage.pszGet());
}

void CNAConnectionDescription::RaiseWithServerCause(CNAError* pclError, const stNAErrorSite& site, unsigned nCode,
                                                    const wchar_t* pszMessage)
{
    const wchar_t* pszServer = pszGetDataBase();
    // The database name goes in as the message's first argument, followed by the server's code and
    // message. The code is also set on the error object.
    CNAError::g_RaiseSiteError(pclError, site, this, nullptr, nullptr, pszServer != nullptr ? pszServer : L"", nCode,
                               pszMessage);
    if (pclError != nullptr)
        pclError->SetDataBaseErrorCode(nCode);
}

void CNAConnectionDescription::RaiseEndedByStatement(CNAError* pclError, const stNAErrorSite& site, unsigned nMessage,
                                                     const wchar_t* pszStatement)
{
    // With no error object, nothing is formatted or raised.
    if (pclError == nullptr)
        return;
    const wchar_t* pszServer = pszGetDataBase();
    CTString csText;
    (void)DLLRES_bFormatMessage(&gstMyModuleInfo32, nMessage, &csText,
                                pszServer != nullptr ? pszServer : L"", pszStatement != nullptr ? pszStatement : L"");
    // The site's user error, debug line and type, with this text in place
    // of the table's.
    _CXErrorModule32 error;
    error.SetUserErrorMessage(&gstMyModuleInfo32, site.nUserCode, csText.pszGet());
    const uint32_t dwCode = site.nUserCode;
    error.AddInfo(CXError::EIT_NATIVECODE, &dwCode);
    CNAError::g_AddDebugInfo(&error, site.nSource, site.nSite);
    pclError->AddError(site.eType, &error, this);
}

int CNAConnectionDescription::bResumeCurrentTransaction(CNAError* pclError)
{
    // With no open transaction there is nothing to resume, so the call succeeds without action.
    if (!_bTransactionOpened())
        return 1;
    return m_pclTransaction->bResume(pclError);
}

int CNAConnectionDescription::bActiveCurrentTransaction(CNAError* pclError, int bActive)
{
    if (!_bTransactionOpened())
        return 1;
    return m_pclTransaction->bSetActive(pclError, bActive);
}

void CNAConnectionDescription::_NextSavepointName(CTString* pcsName)
{
    // The counter is incremented before it is used, so the first name on a connection is VXSP1 and
    // each later one differs until the unsigned counter wraps.
    pcsName->printf(L"VXSP%u", ++m_nSavepointGenerator);
}
