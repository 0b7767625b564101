// The command's static text tests: separators, leading and trailing words,
// SET statements, the keyword search that finds where a clause begins
// (read as the server reads the text: outside strings, quoted identifiers
// and comments, never at position 0), and whether a SELECT already limits
// its rows; the text read under each sql_mode that changes how the server
// reads it.
#include <gtest/gtest.h>

#include <string>

#include "native/sql/command.h"
#include "native/sql/command_text.h"
#include "native/sql/sql_lexis.h"
#include "tests/native/sql/command_fixture.h"

namespace {

class CommandText : public vxtest::CommandTest
{
};

TEST_F(CommandText, Separators)
{
    for (wchar_t c : std::wstring(L" \t\r\n!%()*+,-/="))
        EXPECT_TRUE(CNACommand::s_bSeparateur(c)) << static_cast<int>(c);
    for (wchar_t c : std::wstring(L";'\"`aZ0.<>[]\v\f"))
        EXPECT_FALSE(CNACommand::s_bSeparateur(c)) << static_cast<int>(c);
    EXPECT_FALSE(CNACommand::s_bSeparateur(0));
}

TEST_F(CommandText, LeadingWords)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszWord;
        int nPos;
        int bWord;
    } kCases[] = {
        {L"ESCAPE '!'", L"ESCAPE", 0, 1},
        {L" \t escape'!'", L"ESCAPE", 3, 0},
        {L"  ESCAPE(", L"escape", 2, 1},
        {L"ESCAPED", L"ESCAPE", 0, 0},
        {L"ESC", L"ESCAPE", -1, 0},
        {L"", L"ESCAPE", -1, 0},
        {nullptr, L"ESCAPE", -1, 0},
        {L"  X", L"ESCAPE", -1, 0},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(c.nPos, CNACommand::s_nGetPosSuiteRequete(c.pszText, c.pszWord)) << (c.pszText ? "" : "null");
        EXPECT_EQ(c.nPos != -1, CNACommand::s_bSuiteRequeteCommencePar(c.pszText, c.pszWord) != 0);
        EXPECT_EQ(c.bWord, CNACommand::s_bSuiteRequeteCommenceParMot(c.pszText, c.pszWord));
    }
}

TEST_F(CommandText, TrailingWords)
{
    const struct
    {
        const wchar_t* pszText;
        int bEnds;
    } kCases[] = {
        {L"SELECT * FROM T LIMIT 0 ", 1},
        {L"SELECT * FROM T LIMIT 0", 1},
        {L"SELECT * FROM T limit 0)", 1},
        {L"SELECT * FROM T LIMIT 10", 0},
        {L"SELECT * FROM TLIMIT 0", 0},
        // The word needs two characters before it.
        {L"LIMIT 0", 0},
        {L" LIMIT 0", 0},
        {L"  LIMIT 0", 1},
        {L"", 0},
        {L"   ", 0},
        // Comments are no code.
        {L"SELECT * FROM T /* LIMIT 0 */", 0},
        {L"SELECT * FROM T -- LIMIT 0\n", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.bEnds, CNACommand::s_bRequeteTerminePar(c.pszText, L"LIMIT 0")) << c.pszText;
}

TEST_F(CommandText, SetStatements)
{
    const struct
    {
        const wchar_t* pszText;
        int bSet;
    } kCases[] = {
        {L"SET NAMES utf8", 1},
        {L"  set autocommit=0;", 1},
        {L"SET @a=1", 1},
        {L"SET", 1},
        {L"SETX", 1},
        {L"SET NAMES utf8 ;; ", 1},
        {L"SET a = 1", 0},
        {L"SET NAMES utf8 COLLATE x", 0},
        {L"SELECT 1", 0},
        {L"", 0},
        {L" \t ", 0},
        {nullptr, 0},
        {L"SE", 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.bSet, CNACommand::s_bIsQuerySet(c.pszText)) << (c.pszText ? c.pszText : L"null");
}

TEST_F(CommandText, ClauseStartOutsideLiteralsAndIdentifiers)
{
    const struct
    {
        const wchar_t* pszText;
        const wchar_t* pszKeyword;
        long nFrom;
        long nAt;
    } kCases[] = {
        {L"SELECT A FROM T", L"FROM", -1, 9},
        {L"select a from t", L"FROM", -1, 9},
        {L"SELECT A FROM T WHERE B='it''s FROM here'", L"FROM", -1, 9},
        {L"SELECT A FROM T WHERE B='x\\' FROM y'", L"FROM", -1, 9},
        {L"SELECT `A FROM B` FROM T", L"FROM", -1, 18},
        {L"SELECT `x` FROM T", L"FROM", -1, 11},
        // Position 0 is never tested.
        {L"FROM T", L"FROM", -1, -1},
        // The end of the text is no separator.
        {L"SELECT A FROM", L"FROM", -1, -1},
        {L"SELECT A FROMAGE T", L"FROM", -1, -1},
        // The last occurrence wins; from bounds the search.
        {L"SELECT (SELECT B FROM U) FROM T", L"FROM", -1, 25},
        {L"SELECT (SELECT B FROM U) FROM T", L"FROM", 24, 17},
        {L"SELECT A FROM T", L"FROM", 0, -1},
        {L"SELECT A FROM T", L"FROM", 9000, 9},
        {L"SELECT A FROM T LIMIT 5", L"LIMIT", -1, 16},
        {L"SELECT A FROM T WHERE (X)LIMIT(5)", L"LIMIT", -1, 25},
        // The text read as the server reads it: comments are no code, the
        // content of a versioned comment is; a keyword stands right behind
        // a quote and between any blanks; a part of a qualified name is
        // no keyword.
        {L"SELECT A FROM T /* LIMIT 1 */", L"LIMIT", -1, -1},
        {L"SELECT A FROM T ORDER BY A -- LIMIT 1", L"LIMIT", -1, -1},
        {L"SELECT A FROM T # LIMIT 1\nWHERE B=1", L"LIMIT", -1, -1},
        {L"SELECT A FROM T /* it's */ LIMIT 1", L"LIMIT", -1, 27},
        {L"SELECT A FROM T LIMIT 1 -- it's", L"LIMIT", -1, 16},
        {L"SELECT A FROM `T`LIMIT 1", L"LIMIT", -1, 17},
        {L"SELECT A FROM T\vLIMIT\v1", L"LIMIT", -1, 16},
        {L"SELECT A FROM T\fLIMIT\f1", L"LIMIT", -1, 16},
        {L"SELECT A FROM T /*!50000 LIMIT 1 */", L"LIMIT", -1, 25},
        {L"SELECT A FROM T /*!12345LIMIT 1*/", L"LIMIT", -1, 24},
        {L"SELECT A FROM T /*!1234LIMIT 1*/", L"LIMIT", -1, -1},
        {L"SELECT A FROM T /*M!100100 LIMIT 1*/", L"LIMIT", -1, 27},
        {L"SELECT A FROM T WHERE B=1--1 LIMIT 2", L"LIMIT", -1, 29},
        {L"SELECT T.LIMIT FROM T", L"LIMIT", -1, -1},
        {L"SELECT `T`.LIMIT FROM T", L"LIMIT", -1, -1},
        {L"SELECT @LIMIT:=A FROM T", L"LIMIT", -1, -1},
        {L"SELECT A FROM T WHERE B>1.LIMIT 1", L"LIMIT", -1, 26},
        {L"SELECT A FROM T WHERE B=\"LIMIT 1\"", L"LIMIT", -1, -1},
        {L"SELECT `a``LIMIT 1` FROM T", L"LIMIT", -1, -1},
        {L"SELECT A FROM T WHERE B='it''s' LIMIT 1", L"LIMIT", -1, 32},
        {L"SELECT A FROM T WHERE B='x\\' LIMIT 1'", L"LIMIT", -1, -1},
        {L"SELECT A /* FROM X */ FROM T", L"FROM", -1, 22},
        {L"", L"FROM", -1, -1},
        {nullptr, L"FROM", -1, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.nAt, CNACommand::s_nGetClauseStart(m_pclConnection, c.pszText, c.pszKeyword, c.nFrom))
            << (c.pszText ? c.pszText : L"null") << " from " << c.nFrom;
}

TEST_F(CommandText, ClauseStartWithTheConnectionsQuotes)
{
    // Searched from before the last FROM: the keyword inside the quoted
    // identifier is skipped only when the quotes are the connection's.
    const wchar_t* pszBrackets = L"SELECT [[A FROM B]] FROM T";
    Connection().SetQuotes(L"[[", L"]]");
    EXPECT_EQ(-1, CNACommand::s_nGetClauseStart(m_pclConnection, pszBrackets, L"FROM", 19));
    EXPECT_EQ(20, CNACommand::s_nGetClauseStart(m_pclConnection, pszBrackets, L"FROM", -1));
    const wchar_t* pszBackquotes = L"SELECT `A FROM B` , FROM T";
    EXPECT_EQ(10, CNACommand::s_nGetClauseStart(m_pclConnection, pszBackquotes, L"FROM", 18));
    Connection().SetQuotes(L"`", L"`");
    EXPECT_EQ(-1, CNACommand::s_nGetClauseStart(m_pclConnection, pszBackquotes, L"FROM", 18));
    Connection().SetQuotes(nullptr, nullptr);
    EXPECT_EQ(11, CNACommand::s_nGetClauseStart(m_pclConnection, pszBrackets, L"FROM", 19));
    EXPECT_EQ(10, CNACommand::s_nGetClauseStart(nullptr, pszBackquotes, L"FROM", 18));
}

// The same text read under each sql_mode that changes how (neither,
// NO_BACKSLASH_ESCAPES, ANSI_QUOTES, both), as the server reads it there:
// where the query's LIMIT stands, whether the text ends inside a line
// comment, whether a second statement follows a ';', where a clause cut in
// at its end lands, and where an ORDER BY element ends.
TEST_F(CommandText, TheSessionsSqlModeChangesHowATextReads)
{
    constexpr unsigned kModes[] = {0, NASqlMode::kNoBackslashEscapes, NASqlMode::kAnsiQuotes,
                                   NASqlMode::kNoBackslashEscapes | NASqlMode::kAnsiQuotes};
    const struct
    {
        const wchar_t* pszText;
        long anLimit[4];             // the LIMIT, in each mode
        bool abLineComment[4];       // ends inside a line comment
        bool abSeveral[4];           // a statement after the first
        long anElementEnd[4];        // the first element from 0: its end
    } kCases[] = {
        // A backslash ends a string only under NO_BACKSLASH_ESCAPES.
        {L"SELECT A FROM T WHERE B='x\\' LIMIT 1 -- '",
         {-1, 29, -1, 29}, {false, true, false, true}, {}, {41, 41, 41, 41}},
        {L"SELECT A FROM T WHERE B='x\\'; DELETE FROM T; -- ', C",
         {-1, -1, -1, -1}, {false, true, false, true}, {false, true, false, true}, {49, 52, 49, 52}},
        {L"SELECT A FROM T WHERE B='x\\\\' LIMIT 1", {30, 30, 30, 30}, {}, {}, {37, 37, 37, 37}},
        // A double quote holds a name under ANSI_QUOTES, in which a
        // backslash is a character: the name ends where a string would not.
        {L"SELECT A FROM T WHERE B=\"x\\\" LIMIT 1 -- \"",
         {-1, 29, 29, 29}, {false, true, true, true}, {}, {41, 41, 41, 41}},
        {L"SELECT A FROM T WHERE \"B\\\"=1; DELETE FROM T; # \"",
         {-1, -1, -1, -1}, {false, true, true, true}, {false, true, true, true}, {}},
        {L"SELECT A FROM T WHERE B=\"it\"\"s\" LIMIT 1", {32, 32, 32, 32}, {}, {}, {}},
        // Behind a name in double quotes and a point, a name's part.
        {L"SELECT \"T\".LIMIT FROM T", {11, 11, -1, -1}, {}, {}, {}},
        // A comma in a comment is none.
        {L"SELECT A /* , */, B FROM T", {-1, -1, -1, -1}, {}, {}, {16, 16, 16, 16}},
    };
    for (const auto& c : kCases) {
        const std::wstring sText = c.pszText;
        const long n = static_cast<long>(sText.size());
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(std::to_string(kModes[m]));
            EXPECT_EQ(c.anLimit[m], CNACommand::s_nGetClauseStart(m_pclConnection, c.pszText, L"LIMIT", -1, kModes[m]))
                << sText;
            EXPECT_EQ(c.abLineComment[m], NA_bEndsInLineComment(c.pszText, n, kModes[m])) << sText;
            EXPECT_EQ(c.abSeveral[m], NA_bSeveralStatements(c.pszText, n, kModes[m])) << sText;
            // A clause cut in at the end of a text that ends in a comment
            // lands before the comment.
            if (c.abLineComment[m])
                EXPECT_GT(n, NA_nBeforeComment(c.pszText, n, n, kModes[m])) << sText;
            else
                EXPECT_EQ(n, NA_nBeforeComment(c.pszText, n, n, kModes[m])) << sText;
            if (c.anElementEnd[m] != 0)
                EXPECT_EQ(static_cast<unsigned long>(c.anElementEnd[m]),
                          NA_nElementEnd(c.pszText, 7, static_cast<unsigned long>(n), kModes[m]))
                    << sText;
        }
    }
}

// A versioned comment read as the server of the reading's version reads it
// (MariaDB 10.11.19 here): its content is code where the server runs it,
// and the whole a comment where it skips it (a version above its own, or
// MySQL's from 5.7 on but for MariaDB's own mark), to its */ over one level
// of comments inside; inside a content that is code, a comment ends at the
// first */. Without a server's version the content is code and its mark
// unjudged, as is a comment the server would run inside another. Fewer
// digits than five are no version: code on every server.
TEST_F(CommandText, VersionedCommentsAsTheServerOfTheReadingJudgesThem)
{
    constexpr unsigned kMariaDB = NASqlMode::nWithMariaDB(0, 101119);
    const struct
    {
        const wchar_t* pszText;
        unsigned nMode;
        const wchar_t* pszLimit;  // the text from the last LIMIT on; null: none
        bool bUnjudged;
    } kCases[] = {
        {L"SELECT A FROM T /*!50000 LIMIT 1 */", kMariaDB, L"LIMIT 1 */", false},
        {L"SELECT A FROM T /*!50000 LIMIT 1 */", 0, L"LIMIT 1 */", true},
        {L"SELECT A FROM T /*!50700 LIMIT 1 */", kMariaDB, nullptr, false},
        {L"SELECT A FROM T /*M!50700 LIMIT 1 */", kMariaDB, L"LIMIT 1 */", false},
        {L"SELECT A FROM T /*!101119 LIMIT 1 */", kMariaDB, L"LIMIT 1 */", false},
        {L"SELECT A FROM T /*!101120 LIMIT 1 */", kMariaDB, nullptr, false},
        {L"SELECT A FROM T /*M!999999 ' */ LIMIT 1", kMariaDB, L"LIMIT 1", false},
        {L"SELECT A FROM T /*M!999999 ' */ LIMIT 1", 0, nullptr, true},
        {L"SELECT A FROM T /*!99999 a /* b */ c */ LIMIT 2", kMariaDB, L"LIMIT 2", false},
        {L"SELECT A FROM T /*!99999 a /* b /* c */ LIMIT 2", kMariaDB, nullptr, false},
        {L"SELECT A FROM T /*!99999 LIMIT 1 -- */ LIMIT 2", kMariaDB, L"LIMIT 2", false},
        {L"SELECT A FROM T /*!50000 WHERE /* LIMIT 1 */ B = 1 */ LIMIT 2", kMariaDB, L"LIMIT 2", false},
        {L"SELECT A FROM T /*!50000 WHERE /*!99999 LIMIT 1 */ B = 1 */ LIMIT 2", kMariaDB, L"LIMIT 2", false},
        {L"SELECT A FROM T /*!50000 WHERE /*!50000 B = 1 */ LIMIT 2 */", kMariaDB, L"LIMIT 2 */", true},
        {L"SELECT A FROM T /*!1234 LIMIT 1 */", kMariaDB, L"LIMIT 1 */", false},
        {L"SELECT A FROM T /*M! LIMIT 1 */", kMariaDB, L"LIMIT 1 */", false},
    };
    for (const auto& c : kCases) {
        const std::wstring sText = c.pszText;
        SCOPED_TRACE(std::string(sText.begin(), sText.end()) + " in mode " + std::to_string(c.nMode));
        const long n = static_cast<long>(sText.size());
        const long nAt = NA_nFindKeyword(c.pszText, n, L"LIMIT", -1, false, c.nMode);
        EXPECT_EQ(c.pszLimit != nullptr ? std::wstring(c.pszLimit) : L"(none)",
                  nAt >= 0 ? sText.substr(static_cast<size_t>(nAt)) : L"(none)");
        bool bUnjudged = false;
        CNASqlLexis lexis(c.pszText, n, L"`", L"`", c.nMode);
        while (lexis.bNext())
            bUnjudged = bUnjudged || lexis.bUnjudged();
        EXPECT_EQ(c.bUnjudged, bUnjudged);
    }
}

TEST_F(CommandText, ResultsetLimited)
{
    const struct
    {
        const wchar_t* pszText;
        int bLimited;
    } kCases[] = {
        {L"SELECT TOP 10 * FROM T", 1},
        {L"select\ttop\t10 * FROM T", 1},
        {L"SELECT TOPAZ FROM T", 0},
        {L"SELECT * FROM T LIMIT 10", 1},
        {L"SELECT * FROM T limit 1, 10", 1},
        // Parentheses are not followed: a limited sub-query counts.
        {L"SELECT * FROM (SELECT * FROM U LIMIT 3) X", 1},
        {L"SELECT * FROM T WHERE A='LIMIT 3'", 0},
        {L"SELECT * FROM T /* LIMIT 1 */", 0},
        {L"SELECT * FROM T ORDER BY A -- LIMIT 1", 0},
        {L"SELECT * FROM T /* it's */ LIMIT 1", 1},
        {L"SELECT * FROM `T`LIMIT 1", 1},
        {L"SELECT * FROM T\fLIMIT\f1", 1},
        {L"SELECT * FROM T", 0},
        {L" SELECT TOP 10 * FROM T", 0},
        {L"UPDATE T SET A=1 LIMIT 1", 0},
        {L"SELECT TOP ", 0},
        {L"", 0},
        {nullptr, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.bLimited, CNACommand::s_bQueryResultsetLimited(m_pclConnection, c.pszText))
            << (c.pszText ? c.pszText : L"null");
}

}  // namespace
