#pragma once

#include <cstdint>

#include "common/text/ct_string.h"
#include "native/driver/error_sites.h"
#include "native/driver/na_forward.h"
#include "native/model/interf.h"

// One level of a connection's chain of transactions. The connection holds
// its outermost level (one reference); each level holds the level below it,
// made on first use and kept for reuse. A level names its connection without
// a reference: the connection outlives its transactions, since it drops its
// own level when it is destroyed.
//
// A level is active between a successful begin and the end of that level;
// only the active flag, never the level's existence, tells whether a
// transaction is open. Counted through CInterf, plainly, under the
// driver-wide lock. Destroying a level sends nothing to the server.
//
// A commit or roll-back without a name ends the innermost active level; with
// a name, the level of that name (case and accents ignored). Each level ends
// itself on the server: the outermost through the connection's direct
// BEGIN, COMMIT and ROLLBACK; a level opened inside another, on a connection
// whose database would commit the open transaction at a second BEGIN, as a
// savepoint of the outer transaction, named when the level begins.
//
// The server may end the whole transaction on its own (a deadlock, a lost
// connection): the database's connection then marks the outermost level.
// While the mark stands, a commit of any level fails with user error 84
// (rolled back), or 85 when the error that ended it does not by itself roll
// a transaction back (a statement that commits the open transaction before
// it runs, then failed); the commit ends the level it names (the innermost
// active one without a name) and the levels inside it, as a commit does,
// and the levels around it stay active and refused in turn. Once no level
// is active, a plain ROLLBACK whose failure is not reported drops what the
// connection ran since in a transaction of the server's; the mark stays, so
// that a later commit is refused again, until the host rolls the outermost
// level back or begins a new one. A roll-back succeeds and sends no
// savepoint statement (the savepoints went with the transaction); the
// roll-back of the outermost level sends that plain ROLLBACK.
//
// A statement of the host's may commit what the levels wrote (a definition,
// a COMMIT text, a procedure that commits): the database's connection then
// records it on the outermost level, marked or not. From then on neither a
// commit nor a roll-back of any level can say what became of the levels'
// work: each fails with user error 85 naming that statement, never with
// 84, and ends its levels as above (nothing sent for an inner level, the
// plain ROLLBACK for the outermost). The record goes with the outermost
// level's roll-back or a new begin, as the mark does.
//
// A plain ROLLBACK text of the host's rolls the levels' work back, all of
// it: the chain is marked as by the server, and the commits' 84 names that
// statement.
//
// A roll-back whose statement meets a lost session succeeds: the server
// dropped the transaction with the session (the connection opens a new one
// for the next statement). An inner level's savepoint that meets it has
// the chain marked ended by the server, as any statement has.
//
// Each level holds the span of the writes made in it (write_span.h): at
// its end the records keep what the writes left (the outermost level
// committed), wait for the level around it (an inner level committed), or,
// at any other end (a roll-back, a commit refused or failed), every record
// of the connection weighs the undone writes. A chain marked ended (by the
// server, or by the host's ROLLBACK text) has its spans undone when it is
// marked, and again each time the server ends what was held since.
class CNATransaction : public CInterf
{
public:
    explicit CNATransaction(CNAConnectionDescription* pclConnection);
    // Drops the inner level's reference.
    ~CNATransaction() override;

    // Slots 3-8, after CInterf's.
    virtual int bDetach(CNAError*) { return 1; }
    virtual int bSetActive(CNAError*, int) { return 1; }
    virtual int bResume(CNAError*) { return 1; }
    // The connection's direct begin, commit and roll-back.
    virtual int _bNABegin(CNAError* pclError);
    virtual int _bNACommit(CNAError* pclError);
    virtual int _bNARollBack(CNAError* pclError);

    // Stores the name and the internal flag; the begin's answer becomes the
    // active flag and the result.
    int bBegin(CNAError* pclError, const wchar_t* pszName, int bInternal);
    // Begins a level inside the deepest active level (made on first use).
    int bInternalTransactionBegin(CNAError* pclError, const wchar_t* pszName);
    int bCommit(CNAError* pclError, const wchar_t* pszName);
    int bRollBack(CNAError* pclError, const wchar_t* pszName);
    // Rolls back every active level below this one, innermost first, then
    // this one; 1 only when every roll-back succeeded.
    int bRollBackAll(CNAError* pclError);
    // The inner level's active flag; 0 without one.
    int _bInternalTransactionOpened() const { return m_pclInner != nullptr && m_pclInner->m_bActive; }

    int bActive() const { return m_bActive; }
    int bInternal() const { return m_bInternal; }
    const CTString& csGetName() const { return m_csName; }
    CNATransaction* pclGetInnerNoRef() const { return m_pclInner; }
    CNAConnectionDescription* pclGetConnectionNoRef() const { return m_pclConnection; }
    // The savepoint of the level's latest begin; empty for a level that is
    // a transaction of its own.
    const CTString& csGetSavepoint() const { return m_csSavepoint; }

    // Marks the chain this outermost level heads as rolled back by the
    // server, with the server's error that ended it; bUncertain when that
    // error does not say whether the server rolled it back or committed it.
    // A chain already marked keeps its first cause, and becomes uncertain
    // when what the server held since may have been committed.
    void SetRolledBackByServer(unsigned nCode, const wchar_t* pszMessage, int bUncertain = 0);
    int bRolledBackByServer() const { return m_bRolledBackByServer; }
    // Marks the chain this outermost level heads as rolled back by the
    // host's own statement (its beginning), a plain ROLLBACK text: as the
    // server's end above, with no server error (the first one met since
    // becomes the cause that the refusals other than the commit's name).
    void SetRolledBackByStatement(const wchar_t* pszStatement);
    // Records the host's statement (its beginning) that committed what the
    // chain this outermost level heads had written, in part; the first one
    // stays.
    void SetCommittedByStatement(const wchar_t* pszStatement);
    int bCommittedByStatement() const { return m_csCommittedBy.cGetChar(0) != 0 ? 1 : 0; }
    const CTString& csGetCommittedBy() const { return m_csCommittedBy; }
    // Marked, or committed in part by a statement: no level of the chain
    // can be committed any more.
    int bEnded() const { return m_bRolledBackByServer || bCommittedByStatement(); }
    // The chain's end at the site of its kind: 85 naming the statement that
    // committed it, else 84 (siteRolledBack) naming the statement that
    // rolled it back, else 84 or 85 (siteUncertain) with the server's
    // cause.
    void RaiseEnded(CNAError* pclError, const stNAErrorSite& siteRolledBack, const stNAErrorSite& siteUncertain) const;
    int bServerEndUncertain() const { return m_bServerEndUncertain; }
    // The span of the data accesses that wrote in this level
    // (native/access/write_span.h), made on first use; 0 when it cannot be.
    int bGetWriteSpan(CNAWriteSpan** ppclSpan);
    // The span, null until a data access wrote in this level.
    CNAWriteSpan* pclGetWriteSpanNoRef() const { return m_pclWrites; }
    unsigned nGetServerRollBackCode() const { return m_nServerRollBackCode; }
    const CTString& csGetServerRollBackMessage() const { return m_csServerRollBackMessage; }

protected:
    // The end of this level: the flag cleared before the server is asked.
    int _bEndCommit(CNAError* pclError);
    // Nothing sent (1) for an inactive level; the outermost one ends its
    // mark.
    int _bEndRollBack(CNAError* pclError);
    // The roll-back statement of an active level, sent; a session lost
    // under it (or, for an inner level, the server's end of the whole chain
    // as it ran) took the transaction with it: done, the error not kept.
    int _bRollBackOnServer(CNAError* pclError, CNATransaction* pclOutermost);
    // bRollBack's rule, without the refusal of a chain a statement
    // committed.
    int _bRollBackLevels(CNAError* pclError, const wchar_t* pszName);
    bool _bBySavepoint() const;
    // The statement and the level's savepoint name, run by the connection.
    int _bRunSavepointStatement(CNAError* pclError, const wchar_t* pszStatement);
    // The outermost level of this level's chain; null for an inner level
    // whose connection holds no chain.
    CNATransaction* _pclOutermost();
    // A commit of a chain the server rolled back: user error 84 (85 for an
    // uncertain end) with the cause; the level it names ends with those
    // inside it, and the quiet ROLLBACK goes once none is left. Always 0.
    int _bCommitRolledBackByServer(CNAError* pclError, const wchar_t* pszName);
    // The active level a commit names on this chain: the innermost active
    // one without a name, else the first active one of that name from the
    // outermost; null when none.
    CNATransaction* _pclCommitTarget(const wchar_t* pszName);
    void _ClearRolledBackByServer();
    // The level ended: its writes kept (committed; an inner level's then
    // wait for the level around it) or undone.
    void _EndWrites(bool bKept);
    // The active level this one was begun inside; null for the outermost.
    CNATransaction* _pclOuterLevel();
    // The mark cleared and the quiet ROLLBACK sent.
    void _EndRolledBackByServer();

    CNAConnectionDescription* m_pclConnection;
    CTString m_csName;
    CNATransaction* m_pclInner = nullptr;
    int32_t m_bActive = 0;
    int32_t m_bInternal = 0;
    CTString m_csSavepoint;
    // Set on the outermost level only.
    int32_t m_bRolledBackByServer = 0;
    int32_t m_bServerEndUncertain = 0;
    uint32_t m_nServerRollBackCode = 0;
    CTString m_csServerRollBackMessage;
    CTString m_csRolledBackBy;
    CTString m_csCommittedBy;
    // Owned; null until a data access writes in this level.
    CNAWriteSpan* m_pclWrites = nullptr;
};
