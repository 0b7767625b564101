#pragma once

// What a host's SQL text does to the open transaction, read from its words
// alone, as the server would split and read them: statements end at a
// semicolon outside quotes and comments; blanks and comments ("/* */",
// "-- ", "#") separate words; the code inside an executable comment
// ("/*!", "/*M!") counts as code. Keywords are compared as ASCII without
// case; a name in backticks (or double quotes, a name under ANSI_QUOTES) is
// read as the name it quotes, never as a keyword. Nothing here runs or
// changes a text: the connection asks before it sends one.
//
// The statements that commit are those the server (MariaDB 10.11, each
// checked against it) commits the open transaction for, before or as they
// run. A word inside an executable comment with a version may not be run by
// the server: it never makes a statement one that does not commit (a
// TEMPORARY there still counts as absent). What a procedure, a prepared
// statement or a compound statement runs cannot be read from the text.

enum class eTransactionText
{
    // None of the kinds below.
    Other,
    // The whole text is one plain roll-back of the transaction: ROLLBACK
    // [WORK] [AND [NO] CHAIN] [[NO] RELEASE], with any final semicolons; not
    // ROLLBACK TO SAVEPOINT, nor a text that holds a second statement.
    RollBack,
    // A statement of the text commits the open transaction or begins
    // another (which commits it first), releases a savepoint (RELEASE
    // SAVEPOINT ...: how a level is committed, though the server's
    // transaction stays open), or ends the session's transaction with the
    // server (SHUTDOWN):
    // - COMMIT ..., BEGIN [WORK], START TRANSACTION ...;
    // - ALTER, RENAME, TRUNCATE, GRANT, REVOKE, LOCK TABLE(S), FLUSH,
    //   RESET, INSTALL, UNINSTALL, SHUTDOWN, BACKUP, OPTIMIZE, REPAIR ...;
    // - ANALYZE TABLE, CHECK TABLE or VIEW (not ANALYZE of a query);
    // - CREATE and DROP of anything but a TEMPORARY TABLE (a temporary
    //   sequence commits);
    // - SET PASSWORD, SET DEFAULT ROLE, and a SET of the session's
    //   autocommit that turns it on where it may be off: the server commits
    //   only when it turns autocommit on from off. A value other than 0,
    //   OFF, FALSE, 1, ON or TRUE (DEFAULT, an expression) is taken as
    //   possibly on, and a session whose autocommit is not known to be on
    //   as possibly off; one known on stays so until a SET that may turn it
    //   off, a CALL or an EXECUTE. Not among them: a SET that turns it off,
    //   a SET of the global value, a SET that only reads it (@a =
    //   @@autocommit);
    // - SET STATEMENT ... FOR one of these.
    // Not among them, the server commits nothing for: LOAD DATA, LOAD XML,
    // CACHE INDEX, LOAD INDEX INTO CACHE, CHECKSUM TABLE, SET ROLE, CREATE
    // and DROP TEMPORARY TABLE, UNLOCK TABLES (it commits only while tables
    // are locked, which a transaction begun since is not).
    Commit,
};

// A null text is Other. bAutocommitOn: the session's autocommit is known
// to be on before the text (from the server status); without, a SET that
// may turn it on is taken as committing.
eTransactionText g_eTransactionText(const char* pszSQL, bool bAutocommitOn = false);

// What a text does to the open transaction that the server status after it
// cannot show: the status holds a transaction before and after a statement
// that ended the open one and began another at once. Checked against
// MariaDB 10.11: XA START and XA BEGIN inside an open transaction fail
// (1400) and end nothing; SET autocommit commits only where the status
// then shows no transaction.
enum class eTransactionRestart
{
    // No statement of the text ends the open transaction this way.
    None,
    // The whole text is one plain roll-back (as eTransactionText::RollBack):
    // it rolls the open transaction back, and begins another at once with
    // AND CHAIN or under completion_type CHAIN.
    RollBack,
    // The text's only statement commits the open transaction and may
    // begin another at once: BEGIN [WORK], START TRANSACTION ..., COMMIT
    // ... (AND CHAIN, or any COMMIT under completion_type CHAIN); also a
    // ROLLBACK not read as plain (ROLLBACK AND, which the server refuses).
    Commit,
    // One statement of a text of several is one of the above: which
    // statements ran before one failed, and what they committed, is not
    // followed.
    AmongOthers,
};

// A null text is None.
eTransactionRestart g_eTransactionRestart(const char* pszSQL);

// What a host's text does to the rows of an open transaction that no
// server status shows, read as above, every statement of it.
struct stTextRowEffects
{
    // A statement rolls back to a savepoint (ROLLBACK [WORK] TO
    // [SAVEPOINT] name): the server undoes the writes since that savepoint
    // without ending the transaction.
    bool bRollBackToSavepoint = false;
    // A statement may write rows: any but those that only read or set
    // (SELECT, VALUES, TABLE, SHOW, DESCRIBE, DESC, EXPLAIN, HELP, USE, SET,
    // DO, CHECKSUM) and the transaction statements read above (BEGIN,
    // START, COMMIT, ROLLBACK, SAVEPOINT, RELEASE), each by its first word
    // outside an executable comment with a version. A function a read
    // calls may write all the same: not seen.
    bool bMayWriteRows = false;
};

// A null text does neither.
stTextRowEffects g_TextRowEffects(const char* pszSQL);
