// The transaction statements of a host's SQL text, read word by word.
#include "mysql/transaction_texts.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "common/text/char_class.h"

namespace {

// The first words of a statement that tell its kind; a statement that has
// more is none of the short forms it is compared with.
constexpr size_t kWordsKept = 8;
// Room for the longest keyword compared (NO_WRITE_TO_BINLOG).
constexpr size_t kWordLength = 20;

bool bBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool bWordCharacter(char c)
{
    return bMajusculeA(c) || bMinusculeA(c) || bEstUnChiffreA(c) || c == '_' || c == '$';
}

// One statement's first words, upper-cased, and whether it holds anything
// that is no word (a quote, an operator) or more words than are kept.
struct stStatement
{
    char szWords[kWordsKept][kWordLength] = {};
    // The word lies in an executable comment with a version, which the
    // server may pass over.
    bool bConditional[kWordsKept] = {};
    size_t nWords = 0;
    bool bOther = false;
    // Somewhere in the statement: the system variable autocommit.
    bool bAutocommit = false;
    // The words kept are those after the FOR of SET STATEMENT ... FOR.
    bool bAfterStatementFor = false;

    bool bEmpty() const { return nWords == 0 && !bOther; }
    bool bWord(size_t n, std::string_view sKeyword) const { return n < nWords && sKeyword == szWords[n]; }
    // The word, and read by the server whatever its version.
    bool bPlainWord(size_t n, std::string_view sKeyword) const { return bWord(n, sKeyword) && !bConditional[n]; }

    // bUserVariable: the word names a user variable (@name).
    void AddWord(const char* pStart, size_t nLength, bool bConditionalWord, bool bUserVariable)
    {
        // A word longer than any keyword is kept as an empty one, which no
        // keyword matches.
        char szWord[kWordLength] = {};
        if (nLength < kWordLength) {
            for (size_t i = 0; i < nLength; ++i)
                szWord[i] = bMinusculeA(pStart[i]) ? static_cast<char>(pStart[i] - 'a' + 'A') : pStart[i];
        }
        const std::string_view sWord(szWord);
        if (sWord == "AUTOCOMMIT" && !bUserVariable)
            bAutocommit = true;
        // SET STATEMENT's settings hold for the statement after FOR, which
        // is the one the server runs.
        if (!bAfterStatementFor && sWord == "FOR" && bWord(0, "SET") && bWord(1, "STATEMENT")) {
            bAfterStatementFor = true;
            nWords = 0;
            bOther = false;
            return;
        }
        if (nWords == kWordsKept) {
            bOther = true;
            return;
        }
        std::memcpy(szWords[nWords], szWord, sizeof szWord);
        bConditional[nWords] = bConditionalWord;
        ++nWords;
    }
};

// Reads the text one statement at a time.
class CStatementReader
{
public:
    explicit CStatementReader(const char* pszSQL) : m_pszText(pszSQL), m_p(pszSQL) {}

    // The next statement; false at the end of the text.
    bool bNext(stStatement* pStatement)
    {
        *pStatement = stStatement{};
        if (*m_p == 0)
            return false;
        while (*m_p != 0) {
            const char c = *m_p;
            if (c == ';') {
                ++m_p;
                return true;
            }
            if (bBlank(c) || _bSkipComment()) {
                if (bBlank(c))
                    ++m_p;
            } else if (bWordCharacter(c)) {
                const char* pStart = m_p;
                while (bWordCharacter(*m_p))
                    ++m_p;
                // @name is a user variable, @@name a system one.
                const bool bUserVariable =
                    pStart > m_pszText && pStart[-1] == '@' && (pStart - 1 == m_pszText || pStart[-2] != '@');
                pStatement->AddWord(pStart, static_cast<size_t>(m_p - pStart), m_bInConditionalComment,
                                    bUserVariable);
            } else if (c == '\'' || c == '"' || c == '`') {
                _SkipQuoted(c);
                pStatement->bOther = true;
            } else {
                ++m_p;
                pStatement->bOther = true;
            }
        }
        return true;
    }

private:
    // A comment at the cursor is passed over (true); the markers of an
    // executable comment are passed over too, and its code is read.
    bool _bSkipComment()
    {
        if (m_p[0] == '*' && m_p[1] == '/' && m_bInExecutableComment) {
            m_bInExecutableComment = false;
            m_bInConditionalComment = false;
            m_p += 2;
            return true;
        }
        if (m_p[0] == '/' && m_p[1] == '*') {
            if (m_p[2] == '!' || (m_p[2] == 'M' && m_p[3] == '!')) {
                m_p += m_p[2] == '!' ? 3 : 4;
                // A version: a server older than it passes the code over.
                m_bInConditionalComment = bEstUnChiffreA(*m_p);
                while (bEstUnChiffreA(*m_p))
                    ++m_p;
                m_bInExecutableComment = true;
                return true;
            }
            m_p += 2;
            while (*m_p != 0 && !(m_p[0] == '*' && m_p[1] == '/'))
                ++m_p;
            if (*m_p != 0)
                m_p += 2;
            return true;
        }
        // "--" opens a comment only before a blank, a control character or
        // the end; "#" always does.
        const bool bDashes =
            m_p[0] == '-' && m_p[1] == '-' && (m_p[2] == 0 || static_cast<unsigned char>(m_p[2]) <= ' ');
        if (bDashes || m_p[0] == '#') {
            while (*m_p != 0 && *m_p != '\n')
                ++m_p;
            return true;
        }
        return false;
    }

    // A quoted string or name: a doubled quote stays inside it, and so does
    // a quote after a backslash in a string.
    void _SkipQuoted(char cQuote)
    {
        ++m_p;
        while (*m_p != 0) {
            if (*m_p == '\\' && cQuote != '`' && m_p[1] != 0) {
                m_p += 2;
            } else if (*m_p == cQuote) {
                ++m_p;
                if (*m_p != cQuote)
                    return;
                ++m_p;
            } else {
                ++m_p;
            }
        }
    }

    const char* m_pszText;
    const char* m_p;
    bool m_bInExecutableComment = false;
    bool m_bInConditionalComment = false;
};

// ROLLBACK [WORK] [AND [NO] CHAIN] [[NO] RELEASE], and nothing else.
bool bPlainRollBack(const stStatement& s)
{
    if (s.bOther || !s.bWord(0, "ROLLBACK"))
        return false;
    size_t n = 1;
    const auto take = [&](std::string_view sKeyword) {
        if (!s.bWord(n, sKeyword))
            return false;
        ++n;
        return true;
    };
    take("WORK");
    if (take("AND")) {
        take("NO");
        if (!take("CHAIN"))
            return false;
    }
    if (take("NO") && !s.bWord(n, "RELEASE"))
        return false;
    take("RELEASE");
    return n == s.nWords;
}

bool bAnyFirstWord(const stStatement& s, std::initializer_list<std::string_view> keywords)
{
    for (const std::string_view sKeyword : keywords) {
        if (s.bWord(0, sKeyword))
            return true;
    }
    return false;
}

// BEGIN [WORK]; BEGIN NOT ATOMIC opens a compound statement, not a
// transaction.
bool bPlainBegin(const stStatement& s)
{
    return s.bWord(0, "BEGIN") && !s.bOther && (s.nWords == 1 || (s.nWords == 2 && s.bWord(1, "WORK")));
}

// Ends the open transaction, and may begin another at once: BEGIN, START
// TRANSACTION, any COMMIT, any ROLLBACK but ROLLBACK [WORK] TO (a COMMIT or
// ROLLBACK chains with AND CHAIN, or under completion_type CHAIN).
bool bRestarting(const stStatement& s)
{
    if (s.bWord(0, "COMMIT") || bPlainBegin(s) || (s.bWord(0, "START") && s.bWord(1, "TRANSACTION")))
        return true;
    return s.bWord(0, "ROLLBACK") && !s.bWord(s.bWord(1, "WORK") ? 2 : 1, "TO");
}

bool bCommitting(const stStatement& s)
{
    if (s.bWord(0, "COMMIT"))
        return true;
    if (s.bWord(0, "BEGIN"))
        return bPlainBegin(s);
    if (s.bWord(0, "START"))
        return s.bWord(1, "TRANSACTION");
    if (s.bWord(0, "RELEASE"))
        return s.bWord(1, "SAVEPOINT");
    if (bAnyFirstWord(s, {"ALTER", "RENAME", "TRUNCATE", "GRANT", "REVOKE", "LOCK", "FLUSH", "RESET", "INSTALL",
                          "UNINSTALL", "SHUTDOWN", "BACKUP", "OPTIMIZE", "REPAIR"}))
        return true;
    // ANALYZE of a query runs it and commits nothing.
    if (s.bWord(0, "ANALYZE"))
        return s.bWord(1, "TABLE") || s.bWord(1, "TABLES") || s.bWord(1, "NO_WRITE_TO_BINLOG") || s.bWord(1, "LOCAL");
    if (s.bWord(0, "CHECK"))
        return s.bWord(1, "TABLE") || s.bWord(1, "TABLES") || s.bWord(1, "VIEW");
    // Only a temporary table is made and dropped without a commit.
    if (s.bWord(0, "CREATE")) {
        const size_t n = s.bWord(1, "OR") && s.bWord(2, "REPLACE") ? 3 : 1;
        return !(s.bPlainWord(n, "TEMPORARY") && s.bWord(n + 1, "TABLE"));
    }
    if (s.bWord(0, "DROP"))
        return !(s.bPlainWord(1, "TEMPORARY") && s.bWord(2, "TABLE"));
    if (s.bWord(0, "SET"))
        return s.bAutocommit || s.bWord(1, "PASSWORD") || (s.bWord(1, "DEFAULT") && s.bWord(2, "ROLE"));
    return false;
}

// What the text's statements are, all of them read.
struct stTextKinds
{
    size_t nStatements = 0;
    bool bCommit = false;
    bool bRestart = false;
    bool bOnlyRollBack = true;
};

stTextKinds ReadTextKinds(const char* pszSQL)
{
    stTextKinds kinds;
    if (pszSQL == nullptr)
        return kinds;
    CStatementReader reader(pszSQL);
    stStatement statement;
    while (reader.bNext(&statement)) {
        if (statement.bEmpty())
            continue;
        ++kinds.nStatements;
        kinds.bCommit = kinds.bCommit || bCommitting(statement);
        kinds.bRestart = kinds.bRestart || bRestarting(statement);
        kinds.bOnlyRollBack = kinds.bOnlyRollBack && bPlainRollBack(statement);
    }
    return kinds;
}

}  // namespace

eTransactionText g_eTransactionText(const char* pszSQL)
{
    const stTextKinds kinds = ReadTextKinds(pszSQL);
    if (kinds.bCommit)
        return eTransactionText::Commit;
    return kinds.nStatements == 1 && kinds.bOnlyRollBack ? eTransactionText::RollBack : eTransactionText::Other;
}

eTransactionRestart g_eTransactionRestart(const char* pszSQL)
{
    const stTextKinds kinds = ReadTextKinds(pszSQL);
    if (!kinds.bRestart)
        return eTransactionRestart::None;
    if (kinds.nStatements > 1)
        return eTransactionRestart::AmongOthers;
    return kinds.bOnlyRollBack ? eTransactionRestart::RollBack : eTransactionRestart::Commit;
}
