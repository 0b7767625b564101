// The server's session behind a MySQL connection's handle: what is refused
// before a statement is sent while a transaction is marked ended, what
// happens when the session is lost, and the session the driver opens again
// on its own.
//
// A transaction the host began in its SQL text (START TRANSACTION, BEGIN,
// autocommit off) is none of the driver's levels. When its session is lost,
// a new session would run the host's later statements, up to its COMMIT,
// outside that transaction and report them done: the connection refuses
// them instead until the host rolls the transaction back or closes the
// connection. While any transaction is marked ended, a text that would
// commit what the server holds in its place is refused too. A session the
// driver opens on its own is bounded by the host's command time-out where
// no connection time-out is given, so that no hidden connect waits longer
// than the host's call may. The sort length a browse of the connection
// needs (SortWholeValues) is given to each session before its next
// statement, the first of a session opened again too.
#include <cstring>
#include <string>

#include "mysql/client_api.h"
#include "mysql/client_call_guard.h"
#include "mysql/mysql_connection.h"
#include "mysql/mysql_column_types.h"
#include "mysql/mysql_error_sites.h"
#include "mysql/transaction_texts.h"
#include "native/driver/error_object.h"
#include "native/driver/transaction.h"
#include "native/model/column.h"
#include "native/model/na_item_description.h"

bool CMySQLConnection::s_bSessionLostByCode(unsigned nCode)
{
    switch (nCode) {
    case 2006:
    case kClientOutOfMemory:
    case 2013:
    case 2055:
    case 1927:
    case 4031: return true;
    default: return false;
    }
}

int CMySQLConnection::_bBeforeStatement(CNAError* pclError, const char* pszSQL)
{
    m_bRunningRollBackText = 0;
    m_eRunningSessionEnd = eTransactionText::Other;
    m_eRunningRestart = eTransactionRestart::None;
    const CNATransaction* pclChain = pclGetTransactionNoRef();
    const bool bLevels = pclChain != nullptr && pclChain->bActive();
    const bool bChainMarked = pclChain != nullptr && pclChain->bRolledBackByServer();
    const bool bTextMarked = !bLevels && bTextTransactionEnded();
    // Only a mark makes the text's words matter: no text is read otherwise.
    // A SET autocommit commits only where it turns autocommit on: the last
    // answer's status says whether it is on already.
    unsigned nStatus = 0;
    const bool bMarked = bChainMarked || bTextMarked;
    const bool bAutocommitOn = bMarked && _bReadServerStatus(MySQLSite::kSessionStatusRead, &nStatus) &&
                               (nStatus & kServerStatusAutocommit) != 0;
    const eTransactionText eText = bMarked ? g_eTransactionText(pszSQL, bAutocommitOn) : eTransactionText::Other;
    // The host's way out of a transaction marked ended always goes.
    const bool bRollBack = eText == eTransactionText::RollBack;
    if (!bRollBack) {
        if (bTextMarked && bSessionTransactionLost()) {
            RaiseTextTransactionEnded(pclError, MySQLSite::kStmtSessionTransactionLost,
                                      MySQLSite::kStmtSessionTransactionLost, MySQLSite::kStmtSessionTransactionLost);
            return 0;
        }
        // The cause the refusals name: the levels' mark, else the text's.
        const bool bByChain = bChainMarked && (bLevels || !bTextMarked);
        // A text that would commit says what the mark knows of the work
        // (84, or 85 where some of it may have been committed), also once
        // nothing holds what follows any more.
        if (eText == eTransactionText::Commit && (bChainMarked || bTextMarked)) {
            if (bByChain)
                pclChain->RaiseEnded(pclError, MySQLSite::kStmtCommitRolledBack, MySQLSite::kStmtCommitEnded);
            else
                RaiseTextTransactionEnded(pclError, MySQLSite::kStmtCommitRolledBack, MySQLSite::kStmtCommitRolledBack,
                                          MySQLSite::kStmtCommitEnded);
            return 0;
        }
        if (((bLevels && bChainMarked) || bTextMarked) && m_bEndedTransactionUnheld) {
            if (bByChain)
                RaiseWithServerCause(pclError, MySQLSite::kStmtTransactionEndedUnheld,
                                     pclChain->nGetServerRollBackCode(),
                                     pclChain->csGetServerRollBackMessage().pszGet());
            else
                RaiseTextTransactionEnded(pclError, MySQLSite::kStmtTransactionEndedUnheld,
                                          MySQLSite::kStmtTransactionEndedUnheld,
                                          MySQLSite::kStmtTransactionEndedUnheld);
            return 0;
        }
    }
    if (m_bReopenOnDemand) {
        // The ROLLBACK that ends a transaction lost with its session runs on
        // a new session, where it changes nothing; the mark ends once it
        // has run.
        m_bReopenForRollBack = bRollBack ? 1 : 0;
        const int bOpened = _bReopenSession(pclError);
        m_bReopenForRollBack = 0;
        if (!bOpened)
            return 0;
    }
    if (m_nSortWeightWanted > m_nSortWeightSet) {
        // Once per session; a server that refuses sorts as it did.
        m_nSortWeightSet = m_nSortWeightWanted;
        CNAError refused;
        (void)bExecuteQueryNoResult(
            &refused, (L"SET SESSION max_sort_length = GREATEST(@@SESSION.max_sort_length, " +
                       std::to_wstring(m_nSortWeightSet) + L")")
                          .c_str());
    }
    m_bRunningRollBackText = bRollBack ? 1 : 0;
    // Read also while the session's own transaction holds a table's writes:
    // whether the text commits or rolls them back decides what the records
    // written name.
    m_eRunningSessionEnd = eTransactionText::Other;
    if (!bLevels && !bMarked && bSessionWritesHeld()) {
        const bool bOn = _bReadServerStatus(MySQLSite::kSessionStatusRead, &nStatus) &&
                         (nStatus & kServerStatusAutocommit) != 0;
        m_eRunningSessionEnd = g_eTransactionText(pszSQL, bOn);
    }
    // Inside a level no mark refuses, the text is read only for what the
    // status after it cannot show: a transaction ended and another begun at
    // once.
    if (bLevels && !bChainMarked)
        m_eRunningRestart = g_eTransactionRestart(pszSQL);
    // The host's own text, inside a transaction that may undo what it
    // writes, is read for what no status shows of the rows: a roll-back to
    // a savepoint undoes writes the records may name (every span open is
    // undone before it runs, whatever savepoint it names: the driver does
    // not follow the host's savepoints), and rows it writes are rows the
    // driver does not see (noted once it has run). The driver's own
    // statements are never read for it.
    m_bRunningHostWrites = 0;
    if (bRunningHostText() &&
        (bLevels || bMarked || m_nServerInTransaction != 0 || m_bSessionInTransaction || bAnyWriteHeld())) {
        const stTextRowEffects effects = g_TextRowEffects(pszSQL);
        if (effects.bRollBackToSavepoint)
            UndoAllWrites();
        m_bRunningHostWrites = effects.bMayWriteRows ? 1 : 0;
        // A plain ROLLBACK that meets a lost session runs again on a new
        // one, marked or not.
        if (!m_bRunningRollBackText && g_eTransactionText(pszSQL) == eTransactionText::RollBack)
            m_bRunningRollBackText = 1;
    }
    _KeepRunningStatement(pszSQL);
    return 1;
}

void CMySQLConnection::_KeepRunningStatement(const char* pszSQL)
{
    m_szRunningStatement[0] = 0;
    m_bRunningStatementCut = 0;
    // Named only by the errors of a transaction.
    if (pszSQL == nullptr || !bHostInTransaction())
        return;
    size_t nBytes = 0;
    while (nBytes < kRunningStatementBytes && pszSQL[nBytes] != 0)
        ++nBytes;
    if (pszSQL[nBytes] != 0) {
        m_bRunningStatementCut = 1;
        // Never inside a UTF-8 sequence.
        if (m_nClientTextCodePage == 65001) {
            while (nBytes > 0 && (static_cast<unsigned char>(pszSQL[nBytes]) & 0xC0) == 0x80)
                --nBytes;
        }
    }
    std::memcpy(m_szRunningStatement, pszSQL, nBytes);
    m_szRunningStatement[nBytes] = 0;
}

CTString CMySQLConnection::_csRunningStatement() const
{
    CTString csStatement;
    csStatement.SetANSIEx(m_szRunningStatement, -1, static_cast<unsigned>(m_nClientTextCodePage));
    if (m_bRunningStatementCut)
        csStatement.Add(L"...");
    return csStatement;
}

bool CMySQLConnection::_bReadServerStatus(const stClientCallSite& site, unsigned* pnStatus)
{
    *pnStatus = 0;
    if (__mariadb_get_infov == &DefaultError_mariadb_get_infov || m_pMySQL == nullptr || !m_bOpen)
        return false;
    unsigned char nFailed = 1;
    return bClientCall(site, nullptr, this,
                       [&] { nFailed = __mariadb_get_infov(m_pMySQL, kMariadbServerStatus, pnStatus); }) &&
           nFailed == 0;
}

void CMySQLConnection::SortWholeValues(INAItemDescription* const* ppItems, int nItems)
{
    for (int i = 0; i < nItems; ++i) {
        const INAItemDescription* piItem = ppItems[i];
        SortWholeWeight(piItem != nullptr ? nMySQLSortWeightBytes(piItem->pszGetDBType()) : 0);
    }
}

void CMySQLConnection::SortWholeWeight(uint32_t nBytes)
{
    // What the server sorts by in full already needs nothing.
    constexpr uint32_t kServerDefault = 1024;
    const uint32_t nWanted = nBytes < kLongestSortWeight ? nBytes : kLongestSortWeight;
    if (nWanted > kServerDefault && nWanted > m_nSortWeightWanted)
        m_nSortWeightWanted = nWanted;
}

int CMySQLConnection::_bReopenSession(CNAError* pclError)
{
    m_bReopenOnDemand = 1;
    m_nServerInTransaction = -1;
    return bOpen(pclError);
}
