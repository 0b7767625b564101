// The transaction statements read from a host's SQL text: which texts are
// one plain roll-back (the only text that ends a transaction marked ended),
// which hold a statement that would commit what the server holds, and which
// end the open transaction and may begin another at once.
#include <gtest/gtest.h>

#include "mysql/transaction_texts.h"

namespace {

TEST(TransactionTexts, EachTextIsReadAsTheServerSplitsIt)
{
    using K = eTransactionText;
    const struct
    {
        const char* pszSQL;
        K eExpected;
    } cases[] = {
        // Plain roll-backs, in every form the statement takes.
        {"ROLLBACK", K::RollBack},
        {" rollback work ; ", K::RollBack},
        {"ROLLBACK AND NO CHAIN", K::RollBack},
        {"ROLLBACK WORK AND NO CHAIN", K::RollBack},
        {"rollback and chain no release", K::RollBack},
        {"ROLLBACK WORK AND NO CHAIN NO RELEASE", K::RollBack},
        {"ROLLBACK RELEASE", K::RollBack},
        {"/* c */ ROLLBACK", K::RollBack},
        {"ROLLBACK /* c */", K::RollBack},
        {"ROLLBACK -- c", K::RollBack},
        {"ROLLBACK --", K::RollBack},
        {"-- c\nROLLBACK", K::RollBack},
        {"ROLLBACK # c", K::RollBack},
        {"#c\n ROLLBACK;;; ;", K::RollBack},
        {"ROLL/* c */BACK", K::Other},
        {"ROLLBACK/* c */WORK", K::RollBack},
        {"/*!ROLLBACK*/", K::RollBack},
        // Not a plain roll-back.
        {"ROLLBACK TO SAVEPOINT s", K::Other},
        {"ROLLBACK WORK TO s", K::Other},
        {"ROLLBACK; UPDATE t SET v = 1", K::Other},
        {"UPDATE t SET v = 1; ROLLBACK", K::Other},
        {"ROLLBACK; ROLLBACK", K::Other},
        {"ROLLBACK AND", K::Other},
        {"ROLLBACK AND NO", K::Other},
        {"ROLLBACK NO", K::Other},
        {"ROLLBACK WORK WORK", K::Other},
        {"ROLLBACK --c", K::Other},
        {"ROLLBACK 'x'", K::Other},
        {"SELECT 'ROLLBACK'", K::Other},
        {"-- ROLLBACK", K::Other},
        {"/* ROLLBACK */", K::Other},
        {"", K::Other},
        {";", K::Other},
        {"ROLLBACKWORK", K::Other},
        // A statement that would commit, anywhere in the text.
        {"COMMIT", K::Commit},
        {"commit work and no chain", K::Commit},
        {"/* c */ COMMIT;", K::Commit},
        {"BEGIN", K::Commit},
        {"begin work", K::Commit},
        {"START TRANSACTION", K::Commit},
        {"start transaction read only", K::Commit},
        {"RELEASE SAVEPOINT s", K::Commit},
        {"UPDATE t SET v = 1; COMMIT", K::Commit},
        {"SELECT ';'; COMMIT", K::Commit},
        {"/*!COMMIT*/", K::Commit},
        {"/*M!100100 COMMIT */", K::Commit},
        // The statements the server commits the open transaction for.
        {"CREATE TABLE c (id INT)", K::Commit},
        {"create or replace table c (id int)", K::Commit},
        {"CREATE TABLE c (id INT) SELECT 1 AS id", K::Commit},
        {"CREATE INDEX i ON w (id)", K::Commit},
        {"CREATE DEFINER=CURRENT_USER VIEW v AS SELECT 1", K::Commit},
        {"CREATE TEMPORARY SEQUENCE s", K::Commit},
        {"CREATE USER u", K::Commit},
        {"DROP TABLE IF EXISTS c", K::Commit},
        {"DROP TEMPORARY SEQUENCE s", K::Commit},
        {"drop database d", K::Commit},
        {"ALTER TABLE w ADD COLUMN c INT", K::Commit},
        {"ALTER ONLINE TABLE w FORCE", K::Commit},
        {"RENAME TABLE w TO w2", K::Commit},
        {"TRUNCATE w", K::Commit},
        {"TRUNCATE TABLE w", K::Commit},
        {"GRANT SELECT ON w TO u", K::Commit},
        {"REVOKE SELECT ON w FROM u", K::Commit},
        {"LOCK TABLES w WRITE", K::Commit},
        {"lock table w read", K::Commit},
        {"FLUSH TABLES", K::Commit},
        {"RESET QUERY CACHE", K::Commit},
        {"INSTALL SONAME 'ha_blackhole'", K::Commit},
        {"UNINSTALL PLUGIN blackhole", K::Commit},
        {"BACKUP STAGE START", K::Commit},
        {"SHUTDOWN", K::Commit},
        {"ANALYZE TABLE w", K::Commit},
        {"ANALYZE NO_WRITE_TO_BINLOG TABLE w", K::Commit},
        {"CHECK TABLE w", K::Commit},
        {"CHECK VIEW v", K::Commit},
        {"OPTIMIZE LOCAL TABLE w", K::Commit},
        {"REPAIR TABLE w", K::Commit},
        // A SET that may turn the session's autocommit on, where it is not
        // known to be on already; its name bare or quoted.
        {"SET autocommit = 1", K::Commit},
        {"set @@session.autocommit := on", K::Commit},
        {"SET @x = 1, SESSION autocommit = DEFAULT", K::Commit},
        {"SET @a = 1, @b = 2, @c = 3, @d = 4, @e = 5, autocommit = 1", K::Commit},
        {"SET `autocommit` = 1", K::Commit},
        {"SET SESSION `autocommit` = 1", K::Commit},
        {"SET @@`autocommit` = 1", K::Commit},
        {"SET @@session.`autocommit` = 1", K::Commit},
        {"SET @@SESSION . `AutoCommit` := ON", K::Commit},
        {"SET LOCAL /* c */ `autocommit`=TRUE", K::Commit},
        {"SET \"autocommit\" = 1", K::Commit},
        {"SET autocommit = (SELECT 0)", K::Commit},
        {"SET autocommit = 0, autocommit = 1", K::Commit},
        {"SET @@global.sql_mode = '', autocommit = 1", K::Commit},
        {"SET GLOBAL sql_mode = '', @@autocommit = 1", K::Commit},
        {"SET GLOBAL sql_mode = '', SESSION autocommit = 1", K::Commit},
        {"SET NAMES utf8mb4, autocommit = 1", K::Commit},
        {"SET autocommit = 0; SET autocommit = 1", K::Commit},
        {"SET PASSWORD = PASSWORD('x')", K::Commit},
        {"SET DEFAULT ROLE NONE", K::Commit},
        {"SET STATEMENT max_statement_time = 10 FOR CREATE TABLE c (id INT)", K::Commit},
        {"SET STATEMENT a = 1, b = 2, c = 3, d = 4 FOR TRUNCATE w", K::Commit},
        {"/*!40101 CREATE TABLE c (id INT) */", K::Commit},
        {"/*!99999 CREATE */ SELECT 1", K::Commit},
        {"create/**/table c(id int)", K::Commit},
        {"SELECT 1; CREATE TABLE c (id INT)", K::Commit},
        {"BEGIN NOT ATOMIC SELECT 1; CREATE TABLE c (id INT); END", K::Commit},
        // A TEMPORARY that a server may pass over makes no temporary table.
        {"CREATE /*!99999 TEMPORARY */ TABLE c (id INT)", K::Commit},
        {"CREATE /*M!100100 TEMPORARY */ TABLE c (id INT)", K::Commit},
        {"DROP /*!50000 TEMPORARY */ TABLE c", K::Commit},
        // The statements the server commits nothing for.
        {"CREATE TEMPORARY TABLE c (id INT)", K::Other},
        {"CREATE OR REPLACE TEMPORARY TABLE c (id INT)", K::Other},
        {"CREATE /*! TEMPORARY */ TABLE c (id INT)", K::Other},
        {"CREATE TEMPORARY TABLE c (id INT) SELECT 1 AS id", K::Other},
        {"DROP TEMPORARY TABLE IF EXISTS c", K::Other},
        {"SET STATEMENT max_statement_time = 10 FOR DROP TEMPORARY TABLE c", K::Other},
        {"UNLOCK TABLES", K::Other},
        {"LOAD DATA INFILE '/tmp/f' INTO TABLE w", K::Other},
        {"CACHE INDEX w IN DEFAULT", K::Other},
        {"LOAD INDEX INTO CACHE w", K::Other},
        {"CHECKSUM TABLE w", K::Other},
        {"ANALYZE SELECT 1", K::Other},
        {"ANALYZE FORMAT=JSON SELECT 1", K::Other},
        {"SET ROLE NONE", K::Other},
        {"SET @autocommit = 1", K::Other},
        // A SET that turns autocommit off, sets the global value, sets a
        // user variable or only reads autocommit; autocommit in SET
        // STATEMENT, which the server refuses.
        {"SET autocommit=0", K::Other},
        {"SET SESSION `autocommit` = OFF, @a = 1", K::Other},
        {"set @@autocommit = false", K::Other},
        {"SET autocommit = 'off'", K::Other},
        {"SET autocommit = `OFF`", K::Other},
        {"SET @`autocommit` = 1", K::Other},
        {"SET @a = @@autocommit", K::Other},
        {"SET @a = @@session.`autocommit`, @b = (@@autocommit)", K::Other},
        {"SET `auto``commit` = 1", K::Other},
        {"SET GLOBAL autocommit = 1", K::Other},
        {"SET @@global.`autocommit` = 1", K::Other},
        {"SET GLOBAL sql_mode = '', autocommit = 1", K::Other},
        {"SET STATEMENT autocommit = 1 FOR SELECT 1", K::Other},
        {"SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED", K::Other},
        {"SELECT @@autocommit", K::Other},
        {"SET STATEMENT max_statement_time = 10 FOR SELECT 1", K::Other},
        {"CALL p()", K::Other},
        {"EXECUTE IMMEDIATE 'CREATE TABLE c (id INT)'", K::Other},
        {"SELECT 'CREATE TABLE c'", K::Other},
        {"UPDATE w SET created = 1, dropped = 2", K::Other},
        // Words in strings, names and comments, and compound statements.
        {"SELECT 'a;COMMIT'", K::Other},
        {"SELECT 'it''s; COMMIT'", K::Other},
        {"SELECT 'a\\';COMMIT'", K::Other},
        {"SELECT \"x\"\";COMMIT\"", K::Other},
        {"SELECT `;COMMIT`", K::Other},
        {"`COMMIT`", K::Other},
        {"`BEGIN`", K::Other},
        {"START `TRANSACTION`", K::Other},
        {"SELECT 1 /* ; COMMIT */", K::Other},
        {"SELECT 1 -- ; COMMIT", K::Other},
        {"SELECT 1 # ; COMMIT", K::Other},
        {"BEGIN NOT ATOMIC SELECT 1; END", K::Other},
        {"SAVEPOINT s", K::Other},
        {"COMMITTED", K::Other},
        {"UPDATE t SET begin = 1", K::Other},
        {"averyveryverylongname COMMIT", K::Other},
        {"SELECT 'unterminated; COMMIT", K::Other},
        {"SELECT 1 /* unterminated ; COMMIT", K::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eExpected, g_eTransactionText(c.pszSQL)) << c.pszSQL;
    EXPECT_EQ(K::Other, g_eTransactionText(nullptr));
}

// A SET of autocommit commits only where it turns it on: where the status
// says it is on already, only a SET after one that may have turned it off
// (or a procedure, or a prepared statement) does.
TEST(TransactionTexts, ASetOfAutocommitCommitsOnlyWhereItTurnsItOn)
{
    using K = eTransactionText;
    const struct
    {
        const char* pszSQL;
        bool bAutocommitOn;
        K eExpected;
    } cases[] = {
        {"SET autocommit = 1", true, K::Other},
        {"SET `autocommit` = ON", true, K::Other},
        {"SET @@session.autocommit = DEFAULT", true, K::Other},
        {"SET autocommit = @@autocommit", true, K::Other},
        {"SET autocommit = 1; SET autocommit = 1", true, K::Other},
        {"SELECT 1; SET autocommit = 1", true, K::Other},
        {"SET GLOBAL autocommit = 0; SET autocommit = 1", true, K::Other},
        {"SET STATEMENT max_statement_time = 10 FOR SELECT 1; SET autocommit = 1", true, K::Other},
        {"SET autocommit = 0, autocommit = 1", true, K::Commit},
        {"SET autocommit = 0; SET autocommit = 1", true, K::Commit},
        {"SET autocommit = DEFAULT; SET autocommit = 1", true, K::Commit},
        {"CALL p(); SET autocommit = 1", true, K::Commit},
        {"EXECUTE s; SET `autocommit` = 1", true, K::Commit},
        {"SET autocommit = 1", false, K::Commit},
        {"SET autocommit = DEFAULT", false, K::Commit},
        {"SET autocommit = 1, @a = 1", false, K::Commit},
        {"SET autocommit = 0", false, K::Other},
        {"SET @a = @@autocommit", false, K::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eExpected, g_eTransactionText(c.pszSQL, c.bAutocommitOn))
            << c.pszSQL << (c.bAutocommitOn ? " (autocommit on)" : " (autocommit not known on)");
}

// Inside a level: the texts that end the open transaction and may begin
// another at once, which the server status after them cannot show.
TEST(TransactionTexts, ARestartIsFoundWhereverTheTextHoldsOne)
{
    using K = eTransactionRestart;
    const struct
    {
        const char* pszSQL;
        K eExpected;
    } cases[] = {
        // Alone: the statements that commit, then begin.
        {"BEGIN", K::Commit},
        {" begin work ;", K::Commit},
        {"START TRANSACTION", K::Commit},
        {"START TRANSACTION READ WRITE", K::Commit},
        {"start transaction with consistent snapshot, read only", K::Commit},
        {"COMMIT AND CHAIN", K::Commit},
        {"COMMIT WORK AND CHAIN", K::Commit},
        {"commit work and chain no release", K::Commit},
        // Chained under completion_type CHAIN; the status shows the others.
        {"COMMIT", K::Commit},
        {"COMMIT AND NO CHAIN", K::Commit},
        {"/* c */ /*!BEGIN*/", K::Commit},
        {"/*M!100100 START TRANSACTION */", K::Commit},
        {"-- c\nCOMMIT AND CHAIN;;", K::Commit},
        {"ROLLBACK AND", K::Commit},
        // Alone: a plain roll-back, chained or not.
        {"ROLLBACK", K::RollBack},
        {"ROLLBACK AND CHAIN", K::RollBack},
        {"rollback work and chain", K::RollBack},
        {"ROLLBACK AND NO CHAIN RELEASE", K::RollBack},
        {"# c\n ROLLBACK ;", K::RollBack},
        // One statement of several.
        {"COMMIT; BEGIN", K::AmongOthers},
        {"DO 1; COMMIT AND CHAIN", K::AmongOthers},
        {"BEGIN; INSERT INTO w VALUES (1)", K::AmongOthers},
        {"INSERT INTO w VALUES (1); ROLLBACK AND CHAIN", K::AmongOthers},
        {"ROLLBACK; ROLLBACK", K::AmongOthers},
        {"SELECT ';'; START TRANSACTION", K::AmongOthers},
        {"BEGIN NOT ATOMIC INSERT INTO w VALUES (1); COMMIT; END", K::AmongOthers},
        // Nothing ended, or nothing the status cannot show.
        {"ROLLBACK TO SAVEPOINT s", K::None},
        {"ROLLBACK WORK TO s", K::None},
        {"SAVEPOINT s; ROLLBACK TO s", K::None},
        {"RELEASE SAVEPOINT s", K::None},
        {"XA START 'x'", K::None},
        {"XA BEGIN 'x'", K::None},
        {"SET autocommit = 1", K::None},
        {"SET autocommit = 1; SET autocommit = 0", K::None},
        {"CREATE TABLE c (id INT)", K::None},
        {"BEGIN NOT ATOMIC SELECT 1; END", K::None},
        {"CALL p()", K::None},
        {"SELECT 'BEGIN'", K::None},
        {"SELECT 1 -- ; COMMIT AND CHAIN", K::None},
        {"UPDATE t SET begin = 1", K::None},
        {"COMMITTED", K::None},
        {"STARTTRANSACTION", K::None},
        {"START SLAVE", K::None},
        {"", K::None},
        {";", K::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.eExpected, g_eTransactionRestart(c.pszSQL)) << c.pszSQL;
    EXPECT_EQ(K::None, g_eTransactionRestart(nullptr));
}

// What the server status never shows of a host's text inside a transaction:
// a roll-back to a savepoint among its statements, and a statement that may
// write rows (any but those that only read or set, and the transaction
// statements).
TEST(TransactionTexts, ARollBackToASavepointAndRowWritesAreFoundInEveryStatement)
{
    const struct
    {
        const char* pszSQL;
        bool bRollBackTo;
        bool bWrites;
    } cases[] = {
        {"ROLLBACK TO SAVEPOINT s12", true, false},
        {"rollback work to s12", true, false},
        {"/* c */ ROLLBACK -- c\n TO `s`", true, false},
        {"/*!ROLLBACK TO s*/", true, false},
        {"DO 0; ROLLBACK WORK TO s12", true, false},
        {"UPDATE t SET w = 1; ROLLBACK TO s", true, true},
        {"ROLLBACK", false, false},
        {"ROLLBACK AND CHAIN", false, false},
        {"ROLLBACK WORK", false, false},
        {"SELECT 'ROLLBACK TO s'", false, false},
        {"SELECT * FROM `rollback` WHERE `to` = 1", false, false},
        {"SAVEPOINT s; RELEASE SAVEPOINT s; COMMIT; START TRANSACTION; BEGIN", false, false},
        {"show tables; describe t; desc t; explain select 1; help 'x'; use d; set @a = 1; do 0", false, false},
        {"VALUES (1); TABLE t; CHECKSUM TABLE t", false, false},
        {"(SELECT 1) UNION (SELECT 2)", false, false},
        {"  ;  ; ", false, false},
        {"UPDATE t SET w = 1", false, true},
        {"insert into t values (1)", false, true},
        {"SELECT 1; DELETE FROM t", false, true},
        {"REPLACE INTO t VALUES (1)", false, true},
        {"CALL p()", false, true},
        {"EXECUTE s", false, true},
        {"BEGIN NOT ATOMIC UPDATE t SET w = 1; END", false, true},
        {"WITH x AS (SELECT 1) UPDATE t SET w = 1", false, true},
        {"SET STATEMENT max_statement_time = 1 FOR UPDATE t SET w = 1", false, true},
        {"SET STATEMENT max_statement_time = 1 FOR SELECT 1", false, false},
        {"ANALYZE UPDATE t SET w = 1", false, true},
        {"LOAD DATA INFILE 'f' INTO TABLE t", false, true},
        {"/*!50000 SELECT */ 1", false, true},
        {"`SELECT` 1", false, true},
    };
    for (const auto& c : cases) {
        const stTextRowEffects effects = g_TextRowEffects(c.pszSQL);
        EXPECT_EQ(c.bRollBackTo, effects.bRollBackToSavepoint) << c.pszSQL;
        EXPECT_EQ(c.bWrites, effects.bMayWriteRows) << c.pszSQL;
    }
    const stTextRowEffects none = g_TextRowEffects(nullptr);
    EXPECT_FALSE(none.bRollBackToSavepoint);
    EXPECT_FALSE(none.bMayWriteRows);
}

}  // namespace
