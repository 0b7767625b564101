#pragma once

// What a host's SQL text does to the open transaction, read from its words
// alone, as the server would split and read them: statements end at a
// semicolon outside quotes and comments; blanks and comments ("/* */",
// "-- ", "#") separate words; the code inside an executable comment
// ("/*!", "/*M!") counts as code. Keywords are compared as ASCII without
// case. Nothing here runs or changes a text: the connection asks before it
// sends one.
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
    // another (which commits it first), or releases a savepoint (RELEASE
    // SAVEPOINT ...):
    // - COMMIT ..., BEGIN [WORK], START TRANSACTION ...;
    // - ALTER, RENAME, TRUNCATE, GRANT, REVOKE, LOCK TABLE(S), FLUSH,
    //   RESET, INSTALL, UNINSTALL, SHUTDOWN, BACKUP, OPTIMIZE, REPAIR ...;
    // - ANALYZE TABLE, CHECK TABLE or VIEW (not ANALYZE of a query);
    // - CREATE and DROP of anything but a TEMPORARY TABLE (a temporary
    //   sequence commits);
    // - SET PASSWORD, SET DEFAULT ROLE, and a SET of autocommit (the server
    //   commits when it turns autocommit on; every value is taken as that);
    // - SET STATEMENT ... FOR one of these.
    // Not among them, the server commits nothing for: LOAD DATA, LOAD XML,
    // CACHE INDEX, LOAD INDEX INTO CACHE, CHECKSUM TABLE, SET ROLE, CREATE
    // and DROP TEMPORARY TABLE, UNLOCK TABLES (it commits only while tables
    // are locked, which a transaction begun since is not).
    Commit,
};

// A null text is Other.
eTransactionText g_eTransactionText(const char* pszSQL);
