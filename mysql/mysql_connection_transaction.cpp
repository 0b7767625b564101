// Whether the server still holds the host's transaction after each
// statement on the session, and what the connection does when it does not.
//
// The host believes it is inside a transaction while one of the levels is
// active or while the session holds one it began in its SQL text. The
// server ends a whole transaction on its own on some errors (a deadlock, a
// lock wait time-out when it rolls back on time-out, a lost session, a
// cluster node out of its quorum), and a statement that commits (a
// definition, LOCK TABLES) ends it too, also when it then fails. Every
// statement is weighed here, the host's and the driver's, failed or not, so
// that no road goes unseen: the server status of a success says whether a
// transaction is still open; after a failure a quiet probe asks; a library
// that gives no status leaves the error number to decide. A transaction
// found ended is marked with the error that ended it, and the session is
// put back inside a transaction of the server's that the host's end rolls
// back, so that nothing the host runs until then commits statement by
// statement; the commit is then refused, and the texts that would commit
// are refused before they are sent (mysql_connection_session.cpp). Inside
// a level, the host's text is read too for what the status cannot show: a
// transaction committed or rolled back and another begun at once, and the
// host's own ROLLBACK. Inside any transaction, the host's own text is read
// for what it does to the rows the records name: a ROLLBACK TO SAVEPOINT,
// and rows it may write that the driver does not see (write_span.h).
#include "mysql/client_api.h"
#include "mysql/client_call_guard.h"
#include "mysql/code_page_converters.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_error_sites.h"
#include "native/driver/transaction.h"

namespace {

// Changes nothing; its answer carries the server's present status.
constexpr char kStatusProbe[] = "DO 0";
constexpr char kRollbackOnTimeoutQuestion[] = "SELECT @@innodb_rollback_on_timeout";

// What an error number says of the transaction when the status cannot be
// read.
enum class eAfterError
{
    // The statement never reached the server.
    NotSent,
    // The statement alone failed.
    Kept,
    // The server rolled the whole transaction back (a deadlock, its lock
    // table full, too many transactions at once); the connection serves on.
    Ended,
    // The server rolled it back only when innodb_rollback_on_timeout is on.
    EndedOnTimeoutSetting,
    // The server's state is not asked: the connection lost (gone away, lost
    // during a query or a read, killed, dropped for inactivity), or a cluster
    // node out of its quorum, which refuses every statement and may have
    // ended the transaction while the session lives on.
    Unreachable,
};

eAfterError eAfterErrorByCode(unsigned nCode)
{
    if (CMySQLConnection::s_bSessionLostByCode(nCode))
        return eAfterError::Unreachable;
    switch (nCode) {
    // The client refused to send the statement (commands out of sync): the
    // server saw nothing, and a probe would be refused the same way.
    case 2014: return eAfterError::NotSent;
    case 1213:
    case 1206:
    case 1637: return eAfterError::Ended;
    case 1205: return eAfterError::EndedOnTimeoutSetting;
    case 1047: return eAfterError::Unreachable;
    default: return eAfterError::Kept;
    }
}

// _nServerHoldsTransaction's answers besides 1 and 0.
constexpr int kStatusUnknown = -1;
constexpr int kProbeFailed = -2;

}  // namespace

template <typename Fn>
int CMySQLConnection::_bRunOwn(eOwnStatement eKind, Fn fnRun)
{
    const eOwnStatement eBefore = m_eOwnStatement;
    m_eOwnStatement = eKind;
    const int bDone = fnRun();
    m_eOwnStatement = eBefore;
    return bDone;
}

int CMySQLConnection::bTransactionBeginDirect(CNAError* pclError)
{
    return _bRunOwn(eOwnStatement::LevelBegin,
                    [&] { return CNAConnectionDescription::bTransactionBeginDirect(pclError); });
}

int CMySQLConnection::bTransactionCommitDirect(CNAError* pclError)
{
    return _bRunOwn(eOwnStatement::LevelEnd,
                    [&] { return CNAConnectionDescription::bTransactionCommitDirect(pclError); });
}

int CMySQLConnection::bTransactionRollBackDirect(CNAError* pclError)
{
    return _bRunOwn(eOwnStatement::LevelEnd,
                    [&] { return CNAConnectionDescription::bTransactionRollBackDirect(pclError); });
}

int CMySQLConnection::_bSessionHoldsWrites()
{
    if (_bTransactionOpened())
        return 0;
    return m_nServerInTransaction != 0 || m_bSessionInTransaction || bTextTransactionEnded() ? 1 : 0;
}

bool CMySQLConnection::bHostInTransaction() const
{
    return _bTransactionOpened() || m_bSessionInTransaction || bTextTransactionEnded();
}

void CMySQLConnection::_AfterStatement(unsigned nCode, const wchar_t* pszMessage)
{
    _WeighStatement(nCode, pszMessage, false);
    // What an earlier statement of the text called for, once the handle
    // serves again; a hold made since (after a failure) has cleared it.
    if (m_bHoldPending) {
        CNATransaction* pclChain = pclGetTransactionNoRef();
        _HoldWhatFollows(pclChain != nullptr && pclChain->bActive() ? pclChain : nullptr, false);
    }
}

void CMySQLConnection::_AfterResult()
{
    _WeighStatement(0, nullptr, true);
}

void CMySQLConnection::_HoldWhatFollowsOrDefer(CNATransaction* pclChain, bool bMoreResults)
{
    if (bMoreResults)
        m_bHoldPending = 1;
    else
        _HoldWhatFollows(pclChain, false);
}

void CMySQLConnection::_WeighStatement(unsigned nCode, const wchar_t* pszMessage, bool bMoreResults)
{
    // The rule's own statements are answered where it runs them.
    if (m_eOwnStatement == eOwnStatement::Rule)
        return;
    const eOwnStatement eOwn = m_eOwnStatement;
    const bool bRollBackText = m_bRunningRollBackText != 0;
    m_bRunningRollBackText = 0;
    const eTransactionText eSessionEnd = m_eRunningSessionEnd;
    m_eRunningSessionEnd = eTransactionText::Other;
    // Rows the host's text may have written, which the driver does not
    // see: any row read from now on may hold what they gave. A statement
    // the client never sent wrote nothing.
    const bool bHostWrites = m_bRunningHostWrites != 0 && eOwn == eOwnStatement::None;
    if (!bMoreResults || nCode != 0)
        m_bRunningHostWrites = 0;
    if (bHostWrites && (nCode == 0 || eAfterErrorByCode(nCode) != eAfterError::NotSent))
        NoteHostTextWrites();
    // Weighed once the text's last statement has answered.
    eTransactionRestart eRestart = eTransactionRestart::None;
    if (!bMoreResults) {
        eRestart = m_eRunningRestart;
        m_eRunningRestart = eTransactionRestart::None;
    }
    CNATransaction* pclChain = pclGetTransactionNoRef();
    const bool bLevels = pclChain != nullptr && pclChain->bActive();
    // Only the host's texts are read for it.
    if (!bLevels || eOwn != eOwnStatement::None)
        eRestart = eTransactionRestart::None;

    if (nCode == 0) {
        // The host's roll-back ends its text transaction's mark, and
        // whatever stood in its place on the server.
        if (bRollBackText && !bLevels)
            ClearTextTransactionEnded();
        // The host's text committed or rolled back what the session's own
        // transaction held of the tables' writes.
        if (!bLevels && eOwn == eOwnStatement::None) {
            if (bRollBackText || eSessionEnd == eTransactionText::RollBack)
                EndSessionWrites(false);
            else if (eSessionEnd == eTransactionText::Commit)
                EndSessionWrites(true);
        }
        // Inside a level, a text that ended the levels' transaction and may
        // have begun another at once, which the status cannot show. A plain
        // ROLLBACK rolled all their work back: the levels are marked as by
        // the server (their commits fail with 84 naming it) and what follows
        // is held for their end. A text that committed it: their commit and
        // roll-back fail with 85 naming it, and what follows runs as the
        // server runs it, in the transaction the text may have begun.
        if (eRestart == eTransactionRestart::RollBack) {
            pclChain->SetRolledBackByStatement(_csRunningStatement().pszGet());
            _HoldWhatFollows(pclChain, false);
            return;
        }
        if (eRestart != eTransactionRestart::None)
            pclChain->SetCommittedByStatement(_csRunningStatement().pszGet());
        unsigned nStatus = 0;
        const bool bHeldBefore = m_nServerInTransaction == 1;
        if (!_bReadServerStatus(MySQLSite::kSessionStatusRead, &nStatus)) {
            m_nServerInTransaction = -1;
            return;
        }
        const bool bHeld = (nStatus & kServerStatusInTrans) != 0;
        m_nServerInTransaction = bHeld ? 1 : 0;
        m_bSessionInTransaction =
            !bLevels && eOwn != eOwnStatement::LevelBegin && (bHeld || (nStatus & kServerStatusAutocommit) == 0)
                ? 1
                : 0;
        // The levels' own begin and end leave what they leave; a statement
        // that found no transaction ended none.
        if (bHeld || eOwn != eOwnStatement::None || !bHeldBefore)
            return;
        // Ended by a text whose words do not say how (its commit was seen
        // above): what it held of the tables' writes may be gone.
        if (!bLevels)
            EndSessionWrites(false);
        // The statement left no transaction where one was open: it
        // committed it (a definition, LOCK TABLES, a COMMIT, a procedure
        // that commits), or rolled it back. Inside a level, the levels'
        // work may be committed in part: their end can no more say what
        // became of it. What follows runs as the server runs it: a
        // transaction begun in its place would release LOCK TABLES. Under a
        // mark, what was held since may have been committed with it, and
        // the next is held again.
        if (bLevels) {
            if (!bRollBackText)
                pclChain->SetCommittedByStatement(_csRunningStatement().pszGet());
            if (pclChain->bRolledBackByServer())
                _HoldWhatFollowsOrDefer(pclChain, bMoreResults);
        } else if (bTextTransactionEnded() && !bSessionTransactionLost()) {
            SetTextTransactionCommittedBy(_csRunningStatement().pszGet());
            _HoldWhatFollowsOrDefer(nullptr, bMoreResults);
        }
        return;
    }

    // A connect that failed leaves no session to weigh: the marks stand.
    if (m_pMySQL == nullptr || !m_bOpen)
        return;
    const bool bLost = s_bSessionLostByCode(nCode);
    if (bLost)
        m_nServerInTransaction = 0;
    // The handle is alive but out of step with the server: it is never used
    // again, with a transaction or without.
    if (nCode == kClientOutOfMemory)
        m_bReopenOnDemand = 1;
    // A failed text may have committed the levels' work all the same: one
    // of several, when the statement that did ran before the one that
    // failed; one alone, when the session was lost as it ran. A roll-back
    // that failed rolled nothing back (its loss ends the levels below).
    if ((eRestart == eTransactionRestart::AmongOthers || (eRestart == eTransactionRestart::Commit && bLost)) &&
        eAfterErrorByCode(nCode) != eAfterError::NotSent)
        pclChain->SetCommittedByStatement(_csRunningStatement().pszGet());
    const bool bText = !bLevels && (m_bSessionInTransaction || bTextTransactionEnded());
    // The levels' commit or roll-back reports its own failure, and has
    // ended them already.
    if (eOwn == eOwnStatement::LevelEnd || (!bLevels && !bText)) {
        if (bLost) {
            m_bSessionInTransaction = 0;
            if (!bLevels)
                EndSessionWrites(false);
            // The levels' end met the loss, which took their transaction
            // with the session: the roll-back is done (a commit is not),
            // and the next statement opens a session anew.
            if (eOwn == eOwnStatement::LevelEnd) {
                m_bReopenOnDemand = 1;
                _SetLevelEndMetLostSession(true);
            }
        }
        return;
    }
    // A failure on a live session ends a transaction only where one was
    // known open before it: one of the levels, or the server status after
    // the last answer. Autocommit off alone opens none.
    const bool bKnownOpen = bLevels || m_nServerInTransaction == 1;
    if (!bLost && !bKnownOpen)
        return;

    const eAfterError eByCode = eAfterErrorByCode(nCode);
    if (eByCode == eAfterError::NotSent)
        return;
    unsigned nEndCode = nCode;
    CTString csEndMessage;
    csEndMessage.Set(pszMessage);
    bool bEndLost = bLost;
    int nHeld = 0;
    if (!bLost) {
        nHeld = eByCode == eAfterError::Unreachable ? kStatusUnknown
                                                    : _nServerHoldsTransaction(&nEndCode, &csEndMessage);
        if (nHeld == kProbeFailed && s_bSessionLostByCode(nEndCode)) {
            // The probe met the loss: the transaction went with the session.
            bEndLost = true;
            nHeld = 0;
        } else if (nHeld == kProbeFailed) {
            nEndCode = nCode;
            csEndMessage.Set(pszMessage);
        }
    }
    if (nHeld == 1)
        return;
    // An error that rolls nothing back with no transaction left: the failed
    // statement committed it before it ran (a definition, LOCK TABLES).
    bool bUncertain = !bEndLost && eByCode == eAfterError::Kept;
    if (nHeld == kStatusUnknown) {
        // Without a status the error number decides. Unread, a lock wait
        // time-out counts as ending it: a commit refused is safe, one
        // reported done for work the server dropped is not.
        if (eByCode == eAfterError::Kept)
            return;
        if (eByCode == eAfterError::EndedOnTimeoutSetting && _nServerRollsBackOnTimeout() == 0)
            return;
        bUncertain = false;
    }
    // A probe that failed otherwise leaves the driver unable to know: the
    // transaction counts as ended.

    if (bLevels) {
        pclChain->SetRolledBackByServer(nEndCode, csEndMessage.pszGet(), bUncertain ? 1 : 0);
    } else {
        const eTextTransactionEnd eEnd = bEndLost     ? eTextTransactionEnd::SessionLost
                                         : bUncertain ? eTextTransactionEnd::Uncertain
                                                      : eTextTransactionEnd::RolledBack;
        SetTextTransactionEnded(eEnd, nEndCode, csEndMessage.pszGet());
        EndSessionWrites(false);
    }
    _HoldWhatFollows(bLevels ? pclChain : nullptr, bEndLost);
    // The host's roll-back itself met the loss: what it was to roll back
    // went with the session, and it runs again on a new one, where it ends
    // the mark as a roll-back after the loss does.
    if (bEndLost && bRollBackText && eOwn == eOwnStatement::None)
        m_bRollBackTextMetLoss = 1;
}

void CMySQLConnection::_HoldWhatFollows(CNATransaction* pclChain, bool bSessionLost)
{
    m_bSessionInTransaction = 0;
    m_bHoldPending = 0;
    m_nServerInTransaction = 0;
    if (bSessionLost) {
        // The dead handle stays until the next open: a result of it may
        // still be in a caller's hands now.
        m_bEndedTransactionUnheld = 1;
        m_bReopenOnDemand = 1;
        return;
    }
    // The ROLLBACK first, since a BEGIN commits what the server may still
    // hold, and the commit is refused anyway. Where neither can be sent,
    // the statements are refused while the mark stands (_bBeforeStatement).
    unsigned nCode = 0;
    CTString csMessage;
    m_bEndedTransactionUnheld = _bRollBackThenBegin(&nCode, &csMessage) ? 0 : 1;
    if (!m_bEndedTransactionUnheld) {
        m_nServerInTransaction = 1;
        return;
    }
    // A transaction a statement committed, with none held after it: the
    // host's end is refused, since what follows could not be held. A chain
    // marked already takes the failure as the cause its refusals name
    // where its own end carried none (the host's ROLLBACK).
    if (pclChain != nullptr)
        pclChain->SetRolledBackByServer(nCode, csMessage.pszGet(), pclChain->bRolledBackByServer() ? 0 : 1);
    if (s_bSessionLostByCode(nCode))
        m_bReopenOnDemand = 1;
}

int CMySQLConnection::_bRollBackThenBegin(unsigned* pnCode, CTString* pcsMessage)
{
    const int bDone = _bRunOwn(eOwnStatement::Rule, [this] {
        return bExecuteQueryNoResult(nullptr, L"ROLLBACK") && bExecuteQueryNoResult(nullptr, L"BEGIN") ? 1 : 0;
    });
    if (!bDone)
        _ReadLastError(pnCode, pcsMessage);
    return bDone;
}

void CMySQLConnection::_ReadLastError(unsigned* pnCode, CTString* pcsMessage)
{
    *pnCode = 0;
    pcsMessage->Vide();
    const char* pszMessage = nullptr;
    if (!bGetLastError(nullptr, pnCode) || *pnCode == 0 ||
        !bClientCall(MySQLSite::kErrorText, nullptr, this, [&] { pszMessage = __mysql_error(m_pMySQL); }))
        return;
    const CNACodePageCnvOUTPtr message(m_nClientTextCodePage, pszMessage);
    pcsMessage->Set(message.pszGet());
}

int CMySQLConnection::_nServerHoldsTransaction(unsigned* pnCode, CTString* pcsMessage)
{
    unsigned nStatus = 0;
    const auto bReadStatus = [&] { return _bReadServerStatus(MySQLSite::kTransactionStatusRead, &nStatus); };
    // A library that does not know the property is not sent the probe.
    if (!bReadStatus())
        return kStatusUnknown;
    // An error answer carries no status: the library still holds the one
    // from before the failed statement.
    int nResult = 1;
    if (!bClientCall(MySQLSite::kTransactionStatusProbe, nullptr, this,
                     [&] { nResult = __mysql_real_query(m_pMySQL, kStatusProbe, sizeof kStatusProbe - 1); }) ||
        nResult != 0) {
        _ReadLastError(pnCode, pcsMessage);
        return kProbeFailed;
    }
    if (!bReadStatus())
        return kStatusUnknown;
    m_nServerInTransaction = (nStatus & kServerStatusInTrans) != 0 ? 1 : 0;
    return m_nServerInTransaction;
}

int CMySQLConnection::_nServerRollsBackOnTimeout()
{
    if (m_pMySQL == nullptr || !m_bOpen)
        return -1;
    const stClientCallSite& site = MySQLSite::kRollbackOnTimeoutQuestion;
    int nResult = 1;
    if (!bClientCall(site, nullptr, this,
                     [&] {
                         nResult = __mysql_real_query(m_pMySQL, kRollbackOnTimeoutQuestion,
                                                      sizeof kRollbackOnTimeoutQuestion - 1);
                     }) ||
        nResult != 0)
        return -1;
    MYSQL_RES* pResult = nullptr;
    if (!bClientCall(site, nullptr, this, [&] { pResult = __mysql_store_result(m_pMySQL); }) || pResult == nullptr)
        return -1;
    int nAnswer = -1;
    (void)bClientCall(site, nullptr, this, [&] {
        if (__mysql_num_fields(pResult) < 1)
            return;
        MYSQL_ROW row = __mysql_fetch_row(pResult);
        const unsigned long* pnLengths = row != nullptr ? __mysql_fetch_lengths(pResult) : nullptr;
        if (pnLengths != nullptr && row[0] != nullptr && pnLengths[0] == 1 && (row[0][0] == '0' || row[0][0] == '1'))
            nAnswer = row[0][0] - '0';
    });
    (void)bClientCall(site, nullptr, this, [&] { __mysql_free_result(pResult); });
    return nAnswer;
}
