#pragma once

// The MySQL connection: the connection description of the native layer made
// real over the client library. It loads the library on the first open of
// the process, owns one client handle (MYSQL), opens the server connection
// (options, TLS, connect, creation of a missing database, the character set
// on the server), closes it, runs statements without result, escapes values
// into literals, turns the client's errors into the driver's, and answers
// MySQL's dialect and type questions (mysql_type_mapping.cpp).
//
// Invariants a reader must keep:
// - Every client call goes through the guard (client_call_guard.h) with
//   this connection's source number (101) and the site of the call.
// - The handle is owned: a handle that is not null is closed before the
//   next mysql_init, on every failed open and by the destructor, and the
//   pointer is cleared after mysql_close; m_bOpen says whether the server
//   connection behind it is open.
// - The connection's code page (the base's client text code page) is 1252
//   or 65001, and the server reads the connection's text in the character
//   set of that code page (latin1 or utf8mb4/utf8): every text to and from
//   the client library is converted with it.
// - "Server Port", "Client Flag" and "Unix Socket" are read once, at
//   construction, and serve every open of the object.
// - The object is used only with the driver-wide mutex held; construct it
//   with that mutex held when a driver runs (the base takes a number from
//   a plain counter).
#include <cstdint>
#include <string>
#include <vector>

#include "common/text/ct_string.h"
#include "mysql/client_api.h"
#include "mysql/mysql_table_writes.h"
#include "mysql/transaction_texts.h"
#include "native/driver/connection_description.h"
#include "native/model/item_type.h"

struct stClientCallSite;

class CMySQLConnection : public CNAConnectionDescription
{
public:
    CMySQLConnection(const wchar_t* pszIdentification, INAConnectionDescription* piConnection);
    // Closes the server connection and releases the handle.
    ~CMySQLConnection() override;

    // The base's slots that MySQL answers, in slot order.
    int bOpen(CNAError* pclError) override { return _bOpenCreate(pclError, 0); }
    int bIsOpen() override { return m_bOpen; }
    // Closes the server connection and releases the handle; 0 only when the
    // guard caught something in mysql_close.
    int bClose(CNAError* pclError) override;
    int bSupportOrderByMemo() override { return 1; }
    int bOpenCreate(CNAError* pclError) override { return _bOpenCreate(pclError, 1); }
    // Locks the rows of a table with a SELECT ... FOR UPDATE whose result is
    // dropped; the name is written as an SQL table name.
    int bSQLBloque(CNAError* pclError, const wchar_t* pszTable) override;
    // Records the client's last error (user error 22 with the server and
    // the MySQL code, its text, the code as information 15) at the caller's
    // source and site, then tells the transaction whether the server ended
    // it (_NoteTransactionAfterError). 1 when the error could be read, even
    // when there was none; 0 after a guard failure.
    int bInitError(CNAError* pclError, unsigned nFile, unsigned nSite) override;
    // 1062 duplicate key, 1205 lock wait time-out, 1048 value missing.
    eNA_ERRORTYPE eGetNAErrorType(unsigned nCode) override;
    int bDBTypeToString(CTString* pcsOut, int nFieldType) override;
    // mysql_real_query of the text in the connection's code page; any
    // result it gives is read and dropped.
    int bExecuteQueryNoResult(CNAError* pclError, const wchar_t* pszSQL) override;
    // The text through the driver's SQL-functions object; a result is
    // dropped. 0 without a driver.
    int bExecuteQueryIgnoreResult(CNAError* pclError, const wchar_t* pszSQL) override;
    // The value between single quotes, escaped by the client library (see
    // mysql_connection_escape.cpp), appended as 8-bit text in the
    // connection's code page.
    int _bEscapeString(CNAError* pclError, CTStringConcatAW* pclOut, unsigned short nType, unsigned char* pData,
                       unsigned long nSize) override;
    // How the session reads the host's text (mysql_connection_escape.cpp):
    // only a text with a backslash or a double quote reads otherwise under
    // NO_BACKSLASH_ESCAPES or ANSI_QUOTES, and only such a text is asked
    // about. A backslash alone is read by the last answer's status, as the
    // client library's escaping reads it; a double quote (or a library
    // without the status) asks the session's @@sql_mode.
    int bGetSqlMode(CNAError* pclError, const wchar_t* pszText, unsigned* pnSqlMode) override;
    // Outside the levels: a transaction open as the last answer said, one
    // the session holds for the host's text, one held in place of an ended
    // one, or a status the library cannot tell.
    int _bSessionHoldsWrites() override;
    // The bytes as a hex literal X'...' (a value the escape would leave a
    // NUL in).
    int _bAddHexLiteral(CNAError* pclError, CTStringConcatAW* pclOut, const char* pSource, uint64_t nSource);
    // MySQL's SQL types over the generic entries of the type map; nothing
    // while the connection has no map.
    void _InitQF2NativeType() override;
    // The version's numbers as the base reads them, from after the "5.5.5-"
    // that a MariaDB server from 10.0 on puts before its version in the
    // handshake (a client library that does not strip it passes it on).
    int _bDecomposeServerVersion(CNAError* pclError) override;

    // --- The open and its steps (each 1 on success, 0 with the error given).
    int _bOpenCreate(CNAError* pclError, int bCreate);
    int _bLoadClientLibrary(CNAError* pclError);
    int _bProcessUnicodeCnxParameters(CNAError* pclError, int bSSLWanted, const wchar_t* pszServer,
                                      const wchar_t* pszUser, const wchar_t* pszPassword,
                                      const wchar_t* pszDatabase, const wchar_t* pszSocket, const wchar_t* pszSSLKey,
                                      const wchar_t* pszSSLCert, const wchar_t* pszSSLCA,
                                      const wchar_t* pszSSLCAPath, const wchar_t* pszSSLCipher);
    int _bSetSSLParameters(CNAError* pclError, const wchar_t* pszSSLKey, const wchar_t* pszSSLCert,
                           const wchar_t* pszSSLCA, const wchar_t* pszSSLCAPath, const wchar_t* pszSSLCipher);
    int _bOpenCreateDatabase(CNAError* pclError, int bCreate, const wchar_t* pszServer, const wchar_t* pszUser,
                             const wchar_t* pszPassword, const wchar_t* pszDatabase, const wchar_t* pszSocket);
    int _bGetServerVersion(CNAError* pclError);
    // The time-outs and TLS the description asks for. "VX Connection
    // Timeout" and "VX Command Timeout" (or the host's defaults) are
    // seconds: the connect's wait, and each read's and each write's; none
    // given (absent, 0, negative) or a client without mysql_options leaves
    // the client's own waits. A description that asks for TLS
    // (bTLSRequested) requires it: the client is asked to refuse a server
    // without it where it can, and the connect is checked to have a cipher
    // (_bCheckEncrypted, refused and closed without); a CA or CA path has
    // the server's certificate verified, and a client that cannot be asked
    // to is refused.
    int _bSetTimeouts(CNAError* pclError);
    int _bCheckEncrypted(CNAError* pclError);
    // TLS is required: any SSL key but "SSL Mode" is given, or "SSL Mode"
    // asks for TLS (REQUIRED, VERIFY_CA, VERIFY_IDENTITY; an unknown value
    // counts as asking, and _bCheckTLSMode refuses it).
    bool bTLSRequested() const;

    // What "SSL Mode" asks, its value compared without case and blanks
    // around it ignored: nothing (empty, DISABLED, PREFERRED: the other SSL
    // keys still require TLS), TLS, TLS with the server's certificate
    // verified (the library checks the chain and the host name together,
    // so VERIFY_CA checks the name too), or a value the driver does not
    // know.
    enum class eTLSMode { NotAsked, Required, VerifyCA, VerifyIdentity, Unknown };
    eTLSMode eGetTLSMode() const;
    // Before the handle is made: an unknown "SSL Mode" (user error 90,
    // naming the value) and a verifying mode without "SSL CA" or "SSL
    // CAPath" (user error 91) are refused.
    int _bCheckTLSMode(CNAError* pclError);

    // The client's last error number (0 when none) into *pnCode; 0 after a
    // guard failure.
    int bGetLastError(CNAError* pclError, unsigned* pnCode);

    // The keys read at construction: the port (0: the client's default),
    // the client flags the user asked for, the socket (false when absent or
    // empty).
    int nGetPort() const { return m_nPort; }
    int nGetClientFlag() const { return m_nClientFlag; }
    bool bGetUnixSocket(CTString* pcsSocket) const;

    // Versions: the client's as the loader identified it, the server's as
    // this connection read it.
    static bool bClientVersionGreaterThan4_1();
    bool bServerVersionGreaterThan4_1() const;
    bool bServerVersionGreaterThan4_1_2() const;
    // The client reads several results of one text.
    static bool bMultipleRecordsetEnabled();
    // The driver's module end calls it; the library is unloaded by the
    // loader, so there is nothing to do here.
    static void g_TermNativeLibrary() {}

    // --- The server (mysql_connection_server.cpp).
    // How the server compares table and database names, asked of an open
    // session once per connection (lower_case_table_names: 0 exactly, 1
    // and 2 without case). An answer that cannot be had leaves it unknown
    // (exact), and the next call asks again.
    void _AskTableNamesCase();
    // Whether the server is MariaDB, by its version text.
    bool bServerIsMariaDB() const;
    // Whether TIME, DATETIME and TIMESTAMP columns take fraction digits.
    bool bServerKeepsFractions() const;
    // Whether an INSERT can return the row it stored (INSERT ... RETURNING:
    // MariaDB from 10.5).
    bool bServerReturnsInsertedRows() const;
    // Whether the server casts to a FLOAT and to a DOUBLE (CAST(... AS
    // FLOAT), AS DOUBLE: MySQL from 8.0.17, which refused both before;
    // MariaDB from 10.4.5, which added FLOAT).
    bool bServerCastsToFloatAndDouble() const;
    // The session's max_allowed_packet as a statement asked it (0 not asked
    // yet, -1 not to be had); a session opened again asks again.
    int nGetPacketLimit() const { return m_nPacketLimit; }
    void SetPacketLimit(int nLimit) { m_nPacketLimit = nLimit; }
    // The server sorts a text or binary value by the first max_sort_length
    // bytes of its weight (1024 by default), while a next block compares
    // whole values: the session's max_sort_length is raised to the most
    // bytes of weight the columns' values may have (up to kLongestSortWeight),
    // never lowered, before the statement that follows, and again on each
    // session the connection opens (mysql_connection_session.cpp).
    void SortWholeValues(INAItemDescription* const* ppItems, int nItems);
    // The same for one value of that many bytes of weight.
    void SortWholeWeight(uint32_t nBytes);
    // Each key of an ORDER BY takes that many bytes of the server's sort
    // buffer for each row it sorts: 16 KB keeps a sort of eight long keys
    // within the default buffer (2 MB), where 64 KB already fails three
    // (MariaDB: "Out of sort memory").
    static constexpr uint32_t kLongestSortWeight = 16384;

    // --- What the server stores in a table's rows by itself
    // (mysql_connection_table_writes.cpp).
    // The catalog's answer for the table of the database (null: the
    // session's), asked once per table and connection, with the table's
    // columns where bColumns; false where the catalog cannot be read (it is
    // asked again next time) or the connection is not open.
    bool bGetTableWrites(const wchar_t* pszSchema, const wchar_t* pszTable, bool bColumns,
                         stMySQLTableWrites* pWrites);
    // Whether the catalog lists every table's triggers that it shows this
    // account (MariaDB 10.11 does, whatever the account's privileges); a
    // server that may not is asked whether the account holds the TRIGGER
    // privilege on the table.
    bool bServerListsShownTablesTriggers() const;

    // --- Type mapping (mysql_type_mapping.cpp).
    // The item type and byte size of a result column of a client field
    // type; lengths are bytes in the connection's character set on the
    // server. The field's flags say whether an integer is unsigned (32).
    static void ConvertItemType(eNA_ITEMTYPE* peType, unsigned* pnSize, int nFieldType, int nLength,
                                int nIntegerDigits, int nScale, unsigned nCharset, unsigned nFieldFlags = 0);
    // The UNSIGNED flag of a client field.
    static constexpr unsigned kUnsignedFlag = 32;
    static int bCharsetUnicode(unsigned nCharset);

    // The client handle (null while none is held), for the statements of
    // this connection.
    MYSQL* pGetMySQL() const { return m_pMySQL; }
    // The connection's code page (1252 or 65001 once opened).
    int nGetCodePage() const { return m_nClientTextCodePage; }
    // The character set the server sends texts in (SET NAMES): "utf8mb4",
    // "utf8" where the server knows no other, or "latin1".
    const wchar_t* pszGetTextCharset() const
    {
        return m_nClientTextCodePage != 65001 ? L"latin1" : m_bNamesUtf8mb3 ? L"utf8" : L"utf8mb4";
    }

protected:
    // mysql_close of a held handle; the pointer is cleared and the
    // connection counted closed, whatever the guard says. 0 after a guard
    // failure.
    int _bReleaseHandle(CNAError* pclError);
    // The open failed after mysql_init: the handle goes, the result is 0.
    int _nOpenFailed();
    // Reads and drops every result of the text just run; 0 with the error
    // of a later statement of the text, or of a result that could not be
    // read.
    int _bDiscardResults(CNAError* pclError);
    // The character set on the server once the version is known; 0 with the
    // error when a connection kept in code page 1252 cannot say so.
    int _bSetServerCharacterSet(CNAError* pclError);
    // The key's integer, read as the base reads its numbers.
    int32_t _nReadIntegerKey(const wchar_t* pszKey);

public:
    // --- Whether the server still holds the host's transaction
    // (mysql_connection_transaction.cpp).
    // The one rule, after every statement on the session, whether it
    // succeeded (nCode 0) or failed (the client's error and its converted
    // text), and whether the host or the driver sent it. While the host
    // believes it is inside a transaction (an active level, or one it began
    // in SQL text), finds out whether the server still holds it: from the
    // server status of the answer after a success, from a quiet probe after
    // a failure (the error number where the library gives no status). Where
    // the server ended it, or where the driver cannot know, the transaction
    // is marked with the error that ended it (the outermost level for the
    // levels, the connection for a text transaction), and the session is put
    // back inside a transaction of the server's (ROLLBACK, then BEGIN) that
    // the host's end rolls back, or, where that cannot be done, what the
    // host runs is refused until it rolls back (_bBeforeStatement). The
    // statements the rule runs itself are answered where it runs them.
    // A failure that leaves the session ends a transaction only when one
    // was known open before it: a level is active, or the server status
    // after the last answer said so.
    // A success that leaves no transaction where one was open inside a
    // level, or under a mark, committed it (or rolled it back): the levels'
    // chain, or the text transaction's mark, records the statement.
    void _AfterStatement(unsigned nCode, const wchar_t* pszMessage);
    // After a result of a text of several statements that further results
    // follow: the statement behind it weighed like any other, except that
    // a transaction of the server's to hold what follows is begun only once
    // the text's last result is read (the handle serves nothing else until
    // then).
    void _AfterResult();
    // The host believes it is inside a transaction on this connection: an
    // active level, a text transaction the session holds, or one marked
    // ended and not yet rolled back.
    bool bHostInTransaction() const;
    // The level statements of the outermost level, told apart from the
    // host's: a begin of the levels' transaction, and its end (commit or
    // roll-back), which the levels report themselves.
    int bTransactionBeginDirect(CNAError* pclError) override;
    int bTransactionCommitDirect(CNAError* pclError) override;
    int bTransactionRollBackDirect(CNAError* pclError) override;

protected:
    // The statement the connection runs for itself, if any.
    enum class eOwnStatement
    {
        None,
        LevelBegin,
        LevelEnd,
        // A probe or a ROLLBACK and BEGIN of the rule's own.
        Rule,
    };
    // The statement run as the given kind.
    template <typename Fn>
    int _bRunOwn(eOwnStatement eKind, Fn fnRun);
    // _AfterStatement's rule; bMoreResults: a result of a text whose further
    // results follow.
    void _WeighStatement(unsigned nCode, const wchar_t* pszMessage, bool bMoreResults);
    // The hold of what follows, now, or once the text's results are read.
    void _HoldWhatFollowsOrDefer(CNATransaction* pclChain, bool bMoreResults);
    // The beginning of the host's text being run, for the errors that name
    // it, kept while the host is inside a transaction (a copy: an
    // unbuffered result outlives the caller's text).
    void _KeepRunningStatement(const char* pszSQL);
    CTString _csRunningStatement() const;
    // From the server status of a statement run now: 1 the server holds a
    // transaction, 0 it holds none, -1 the library cannot say, -2 the probe
    // failed (its error into *pnCode and *pcsMessage).
    int _nServerHoldsTransaction(unsigned* pnCode, CTString* pcsMessage);
    // The server's innodb_rollback_on_timeout: 1, 0, or -1 unread.
    int _nServerRollsBackOnTimeout();
    // After a transaction was found ended: what the host runs next is held
    // in a new transaction of the server's, or, where none can be begun
    // (the session is lost, or the ROLLBACK or BEGIN fails), refused while
    // the mark stands. A failed hold marks the levels' chain (when given)
    // uncertain with its error: the end may have been a commit.
    void _HoldWhatFollows(CNATransaction* pclChain, bool bSessionLost);
    // A ROLLBACK, then a BEGIN, each quiet: 1 when the session is left
    // inside a new transaction of the server's. The client's error of a
    // failure into *pnCode and *pcsMessage.
    int _bRollBackThenBegin(unsigned* pnCode, CTString* pcsMessage);
    // The client's last error number and text, read quietly.
    void _ReadLastError(unsigned* pnCode, CTString* pcsMessage);

public:
    // --- The session behind the handle (mysql_connection_session.cpp).
    // Before each statement of the host's (and of the driver's own that run
    // as statements), with its text in the connection's code page: 0, with
    // the error, while the session was lost inside a transaction the host
    // began in SQL (user error 93); for a text that would commit
    // (transaction_texts.h: COMMIT, BEGIN, a definition, LOCK TABLES, SET
    // autocommit ...), while a transaction is marked ended (user error 84
    // or 85, the mark's, also once nothing holds what follows); for any
    // other, while a transaction is marked ended and no transaction of the
    // server's holds what follows (user error 94); or when a session the
    // driver must replace cannot be opened again. A plain ROLLBACK text
    // always goes (once it succeeds, it ends a text transaction's mark).
    // Inside an active level no mark refuses, the text is read only for
    // what the server status after it cannot show (g_eTransactionRestart),
    // which the rule after the statement weighs. Inside any transaction a
    // text of the host's own (bRunningHostText) is read for its rows
    // (g_TextRowEffects): a roll-back to a savepoint undoes every span of
    // writes open before it is sent; rows it may write are noted once it
    // has run.
    int _bBeforeStatement(CNAError* pclError, const char* pszSQL);
    // The server status of the last answer into *pnStatus, where the
    // library gives it: false without the library's function, a handle or
    // an open session, or when the library does not know the property.
    bool _bReadServerStatus(const stClientCallSite& site, unsigned* pnStatus);
    // The server's session closed and opened again by the driver on its own
    // (nothing is sent again); 1 once the new session is open.
    int _bReopenSession(CNAError* pclError);
    // The errors after which the session is gone: the server gone away,
    // lost during a query, lost at a read, killed, dropped for inactivity;
    // the client library out of memory as it took an answer (the rest of
    // it lies unread on the handle, whose next statement would take it for
    // its own: the next statement opens a session anew).
    static bool s_bSessionLostByCode(unsigned nCode);
    // The outermost statement running on the connection begins (true; the
    // mark below cleared) or ends; a statement inside it gets false.
    bool _bBeginOutermostRun(const void* pStatement)
    {
        if (m_pRollBackRetryOwner != nullptr)
            return false;
        m_pRollBackRetryOwner = pStatement;
        m_bRollBackTextMetLoss = 0;
        return true;
    }
    void _EndOutermostRun() { m_pRollBackRetryOwner = nullptr; }
    // Whether the host's plain ROLLBACK text, run by the outermost
    // statement, just failed because the session was lost under it (then
    // the transaction went with the session, and the text runs again on a
    // new one); cleared by the asking.
    bool _bTakeRollBackTextMetLoss()
    {
        const bool bMet = m_bRollBackTextMetLoss != 0;
        m_bRollBackTextMetLoss = 0;
        return bMet;
    }
    static constexpr unsigned kClientOutOfMemory = 2008;

protected:
    int32_t m_bOpen = 0;
    MYSQL* m_pMySQL = nullptr;
    // The session holds a transaction the host began in SQL text (one
    // open while no level is active, or autocommit off), as its last answer
    // said. Cleared when the session is lost or a level begins.
    int32_t m_bSessionInTransaction = 0;
    // The driver closed the session, or knows it lost, on its own: the next
    // open (the next statement opens it) replaces it, bounded by the
    // command time-out when no connection time-out is given. The host's
    // close and a successful open clear it.
    int32_t m_bReopenOnDemand = 0;
    // The open that a ROLLBACK text needs after a lost session is the
    // driver's own: the mark that refuses the host's opens lets it through.
    int32_t m_bReopenForRollBack = 0;
    eOwnStatement m_eOwnStatement = eOwnStatement::None;
    // The host's text being run is a plain ROLLBACK (_bBeforeStatement
    // sets it, the rule after the statement reads and clears it).
    int32_t m_bRunningRollBackText = 0;
    // Inside an unmarked level, how the host's text being run may end the
    // levels' transaction unseen by the server status (_bBeforeStatement
    // sets it, the rule after the text's last statement reads and clears
    // it).
    eTransactionRestart m_eRunningRestart = eTransactionRestart::None;
    // While the session's own transaction holds a data access's writes, how
    // the host's text being run ends it (a commit, a plain roll-back, or
    // neither as far as its words tell): _bBeforeStatement sets it, the
    // rule after the statement reads and clears it.
    eTransactionText m_eRunningSessionEnd = eTransactionText::Other;
    // The host's text being run may write rows the driver does not see,
    // inside a transaction that may undo them (_bBeforeStatement sets it,
    // the rule after each of its statements notes the writes, the last one
    // clears it).
    int32_t m_bRunningHostWrites = 0;
    // The host's plain ROLLBACK text was the statement that met a lost
    // session: the transaction went with it, and the text runs again on a
    // new session (mysql_statement_sql.cpp takes it).
    int32_t m_bRollBackTextMetLoss = 0;
    // The statement whose run may take m_bRollBackTextMetLoss: the
    // outermost one running (a statement run inside it, a diagnosis of its
    // failure, never does).
    const void* m_pRollBackRetryOwner = nullptr;
    // A transaction is marked ended and no transaction of the server's
    // holds what follows (the ROLLBACK or the BEGIN failed, or the session
    // is gone).
    int32_t m_bEndedTransactionUnheld = 0;
    // The server status after the last answer read: 1 a transaction open,
    // 0 none, -1 not known (no status from the library, a new session).
    int32_t m_nServerInTransaction = -1;
    // A result of a text called for a transaction of the server's to hold
    // what follows, to be begun once the text's results are read.
    int32_t m_bHoldPending = 0;
    // The beginning of the host's text being run (see
    // _KeepRunningStatement), in the connection's code page, and whether it
    // was cut.
    static constexpr size_t kRunningStatementBytes = 80;
    char m_szRunningStatement[kRunningStatementBytes + 1] = {};
    int32_t m_bRunningStatementCut = 0;
    // Read once from the extended information.
    int32_t m_nPort = 0;
    int32_t m_nClientFlag = 0;
    CTString m_csUnixSocket;
    // The server refused utf8mb4: the Unicode connection talks utf8.
    int32_t m_bNamesUtf8mb3 = 0;
    int32_t m_nPacketLimit = 0;
    // The session's sort weight the connection's browses want, and what the
    // session was given (0 on a new session).
    uint32_t m_nSortWeightWanted = 0;
    uint32_t m_nSortWeightSet = 0;
    // The catalog's answers by table, until the connection is closed.
    struct stTABLEWRITES
    {
        std::wstring sSchema;
        std::wstring sTable;
        bool bColumns = false;
        stMySQLTableWrites stWrites;
    };
    std::vector<stTABLEWRITES> m_tableWrites;
};
