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

// A token of a statement: a word (a keyword or a bare name), a name in
// backticks or double quotes (a double-quoted text is a name under
// ANSI_QUOTES: taken as one), a string in single quotes, or any other
// character. The text of a word, name or string is kept upper-cased;
// one too long for any keyword is kept empty.
enum class eTokenKind
{
    Word,
    Name,
    String,
    Mark,
};

struct stToken
{
    eTokenKind eKind = eTokenKind::Mark;
    char szText[kWordLength] = {};
    char cMark = 0;
    // The word lies in an executable comment with a version, which the
    // server may pass over.
    bool bConditional = false;
    // The word or name follows a single @: a user variable.
    bool bUserVariable = false;

    // A keyword: never a quoted name, which the server takes as a name.
    bool bKeyword(std::string_view sKeyword) const { return eKind == eTokenKind::Word && sKeyword == szText; }
    // A name, bare or quoted.
    bool bName(std::string_view sName) const
    {
        return (eKind == eTokenKind::Word || eKind == eTokenKind::Name) && sName == szText;
    }
    bool bMark(char c) const { return eKind == eTokenKind::Mark && cMark == c; }
};

// The assignments of a SET statement, read for the session's autocommit.
// On MariaDB 10.11 only an assignment that turns the session's autocommit
// on from off commits the open transaction: not one that turns it off,
// nor one that sets it on while it is on (also inside START TRANSACTION),
// nor the global value, nor one that only reads it (SET @a = @@autocommit).
// A GLOBAL, SESSION or LOCAL before a name holds for the names after it;
// @@global.name for its own name only; @@name is the session's.
class CSetReader
{
public:
    // bAutocommitOn: the session's autocommit is known to be on before the
    // statement.
    explicit CSetReader(bool bAutocommitOn) : m_bAutocommitOn(bAutocommitOn) {}

    void Take(const stToken& token)
    {
        if (token.bMark('('))
            ++m_nDepth;
        if (token.bMark(')') && m_nDepth > 0)
            --m_nDepth;
        if (m_nDepth == 0 && token.bMark(',')) {
            _EndAssignment();
            return;
        }
        if (m_bInValue) {
            if (m_nValueTokens++ == 0)
                m_firstValue = token;
            return;
        }
        if (m_nDepth == 0 && token.bMark('=')) {
            m_bInValue = true;
            return;
        }
        // The colon of :=.
        if (token.bMark(':'))
            return;
        // A scope word before the name holds for the names after it too.
        const bool bScope = token.bKeyword("GLOBAL") || token.bKeyword("SESSION") || token.bKeyword("LOCAL");
        if (m_nTargetTokens++ == 0 && bScope)
            m_bGlobalScope = token.bKeyword("GLOBAL");
        m_recent[2] = m_recent[1];
        m_recent[1] = m_recent[0];
        m_recent[0] = token;
    }

    // At the statement's end.
    void End() { _EndAssignment(); }

    // An assignment turns autocommit on, or may: the server commits.
    bool bTurnsAutocommitOn() const { return m_bTurnsOn; }
    // After the statement, the session's autocommit is known to be on.
    bool bAutocommitOn() const { return m_bAutocommitOn; }

private:
    enum class eValue
    {
        Off,
        On,
        Unknown,
    };

    void _EndAssignment()
    {
        if (m_bInValue && _bSessionAutocommitTarget()) {
            const eValue value = _eValue();
            // From on, nothing commits; from off or not known, a value
            // that may be on commits.
            if (value != eValue::Off && !m_bAutocommitOn)
                m_bTurnsOn = true;
            m_bAutocommitOn = value == eValue::On;
        }
        m_bInValue = false;
        m_nTargetTokens = 0;
        m_nValueTokens = 0;
        m_recent[0] = m_recent[1] = m_recent[2] = stToken{};
    }

    bool _bSessionAutocommitTarget() const
    {
        const stToken& name = m_recent[0];
        if (m_nTargetTokens == 0 || !name.bName("AUTOCOMMIT") || name.bUserVariable)
            return false;
        if (m_nTargetTokens == 1)
            return !m_bGlobalScope;
        // GLOBAL autocommit, @@global.autocommit; anything else is taken
        // as the session's, which may commit.
        const stToken& before = m_recent[1];
        if (before.bKeyword("GLOBAL"))
            return false;
        return !(before.bMark('.') && m_nTargetTokens >= 3 && m_recent[2].bKeyword("GLOBAL"));
    }

    eValue _eValue() const
    {
        if (m_nValueTokens != 1 || m_firstValue.eKind == eTokenKind::Mark)
            return eValue::Unknown;
        const std::string_view sValue(m_firstValue.szText);
        if (sValue == "0" || sValue == "OFF" || sValue == "FALSE")
            return eValue::Off;
        if (sValue == "1" || sValue == "ON" || sValue == "TRUE")
            return eValue::On;
        // DEFAULT (the global value), an expression, a variable.
        return eValue::Unknown;
    }

    bool m_bAutocommitOn;
    bool m_bTurnsOn = false;
    bool m_bGlobalScope = false;
    bool m_bInValue = false;
    size_t m_nDepth = 0;
    size_t m_nTargetTokens = 0;
    // The target's last three tokens, the last first.
    stToken m_recent[3];
    size_t m_nValueTokens = 0;
    stToken m_firstValue;
};

// One statement's first words and names, and whether it holds anything
// that is no word (a quote, an operator) or more words than are kept.
struct stStatement
{
    explicit stStatement(bool bAutocommitOn = false)
        : bAutocommitOnBefore(bAutocommitOn), setReader(bAutocommitOn)
    {
    }

    char szWords[kWordsKept][kWordLength] = {};
    // The word lies in an executable comment with a version, which the
    // server may pass over.
    bool bConditional[kWordsKept] = {};
    // A quoted name, which no keyword matches.
    bool bQuoted[kWordsKept] = {};
    size_t nWords = 0;
    bool bOther = false;
    // The words kept are those after the FOR of SET STATEMENT ... FOR.
    bool bAfterStatementFor = false;
    // The session's autocommit is known to be on before the statement.
    bool bAutocommitOnBefore;
    // The statement is a SET, whose assignments are read after its first
    // word.
    bool bSet = false;
    CSetReader setReader;

    bool bEmpty() const { return nWords == 0 && !bOther; }
    bool bWord(size_t n, std::string_view sKeyword) const
    {
        return n < nWords && !bQuoted[n] && sKeyword == szWords[n];
    }
    // The word, and read by the server whatever its version.
    bool bPlainWord(size_t n, std::string_view sKeyword) const { return bWord(n, sKeyword) && !bConditional[n]; }
    bool bTurnsAutocommitOn() const { return bSet && setReader.bTurnsAutocommitOn(); }
    // After the statement, the session's autocommit is known to be on. A
    // procedure or a prepared statement may have changed it.
    bool bAutocommitOnAfter() const
    {
        if (bWord(0, "CALL") || bWord(0, "EXECUTE"))
            return false;
        return bSet ? setReader.bAutocommitOn() : bAutocommitOnBefore;
    }

    void Take(const stToken& token)
    {
        const bool bWordOrName = token.eKind == eTokenKind::Word || token.eKind == eTokenKind::Name;
        // SET STATEMENT's settings hold for the statement after FOR, which
        // is the one the server runs; it refuses autocommit among them.
        if (!bAfterStatementFor && token.bKeyword("FOR") && bWord(0, "SET") && bWord(1, "STATEMENT")) {
            bAfterStatementFor = true;
            nWords = 0;
            bOther = false;
            bSet = false;
            setReader = CSetReader(bAutocommitOnBefore);
            return;
        }
        if (bSet)
            setReader.Take(token);
        if (token.eKind != eTokenKind::Word)
            bOther = true;
        if (!bWordOrName)
            return;
        if (nWords == 0 && token.bKeyword("SET"))
            bSet = true;
        if (nWords == kWordsKept) {
            bOther = true;
            return;
        }
        std::memcpy(szWords[nWords], token.szText, sizeof token.szText);
        bConditional[nWords] = token.bConditional;
        bQuoted[nWords] = token.eKind == eTokenKind::Name;
        ++nWords;
    }

    void End()
    {
        if (bSet)
            setReader.End();
    }
};

// Reads the text one statement at a time.
class CStatementReader
{
public:
    explicit CStatementReader(const char* pszSQL) : m_pszText(pszSQL), m_p(pszSQL) {}

    // The next statement; false at the end of the text. bAutocommitOn:
    // the session's autocommit is known to be on before it.
    bool bNext(stStatement* pStatement, bool bAutocommitOn)
    {
        *pStatement = stStatement(bAutocommitOn);
        if (*m_p == 0)
            return false;
        while (*m_p != 0) {
            const char c = *m_p;
            if (c == ';') {
                ++m_p;
                break;
            }
            if (bBlank(c)) {
                ++m_p;
                continue;
            }
            if (_bSkipComment())
                continue;
            stToken token;
            token.bConditional = m_bInConditionalComment;
            const char* pStart = m_p;
            if (bWordCharacter(c)) {
                token.eKind = eTokenKind::Word;
                while (bWordCharacter(*m_p))
                    ++m_p;
                _KeepText(&token, pStart, static_cast<size_t>(m_p - pStart));
            } else if (c == '\'' || c == '"' || c == '`') {
                token.eKind = c == '\'' ? eTokenKind::String : eTokenKind::Name;
                _ReadQuoted(c, &token);
            } else {
                token.cMark = c;
                ++m_p;
            }
            // @name is a user variable, @@name a system one.
            token.bUserVariable = token.eKind != eTokenKind::Mark && pStart > m_pszText && pStart[-1] == '@' &&
                                  (pStart - 1 == m_pszText || pStart[-2] != '@');
            pStatement->Take(token);
        }
        pStatement->End();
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

    // A quoted string or name, its text kept: a doubled quote stays inside
    // it as one, and so does a quote after a backslash in a string.
    void _ReadQuoted(char cQuote, stToken* pToken)
    {
        char szText[kWordLength] = {};
        size_t nLength = 0;
        const auto keep = [&](char c) {
            if (nLength < kWordLength)
                szText[nLength] = c;
            ++nLength;
        };
        ++m_p;
        while (*m_p != 0) {
            if (*m_p == '\\' && cQuote != '`' && m_p[1] != 0) {
                keep(m_p[1]);
                m_p += 2;
            } else if (*m_p == cQuote) {
                ++m_p;
                if (*m_p != cQuote)
                    break;
                keep(cQuote);
                ++m_p;
            } else {
                keep(*m_p);
                ++m_p;
            }
        }
        _KeepText(pToken, szText, nLength);
    }

    // The text upper-cased; one too long for any keyword is kept empty,
    // which no keyword matches.
    static void _KeepText(stToken* pToken, const char* pStart, size_t nLength)
    {
        if (nLength >= kWordLength)
            return;
        for (size_t i = 0; i < nLength; ++i)
            pToken->szText[i] = bMinusculeA(pStart[i]) ? static_cast<char>(pStart[i] - 'a' + 'A') : pStart[i];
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
        return s.bTurnsAutocommitOn() || s.bWord(1, "PASSWORD") || (s.bWord(1, "DEFAULT") && s.bWord(2, "ROLE"));
    return false;
}

// ROLLBACK [WORK] TO ...: the transaction stays open.
bool bRollBackToSavepoint(const stStatement& s)
{
    return s.bWord(0, "ROLLBACK") && s.bWord(s.bWord(1, "WORK") ? 2 : 1, "TO");
}

// The statement only reads, or sets, or is a transaction statement read
// for what it ends: none of it writes a row (what a function it calls
// writes aside).
bool bWritesNoRow(const stStatement& s)
{
    if (s.nWords == 0)
        return false;
    for (const std::string_view sKeyword : {"SELECT", "VALUES", "TABLE", "SHOW", "DESCRIBE", "DESC", "EXPLAIN",
                                            "HELP", "USE", "SET", "DO", "CHECKSUM", "START", "COMMIT", "ROLLBACK",
                                            "SAVEPOINT", "RELEASE"}) {
        if (s.bPlainWord(0, sKeyword))
            return true;
    }
    // BEGIN NOT ATOMIC runs a compound statement.
    return bPlainBegin(s);
}

// What the text's statements are, all of them read.
struct stTextKinds
{
    size_t nStatements = 0;
    bool bCommit = false;
    bool bRestart = false;
    bool bOnlyRollBack = true;
};

// bAutocommitOn: the session's autocommit is known to be on before the
// text.
stTextKinds ReadTextKinds(const char* pszSQL, bool bAutocommitOn)
{
    stTextKinds kinds;
    if (pszSQL == nullptr)
        return kinds;
    CStatementReader reader(pszSQL);
    stStatement statement;
    while (reader.bNext(&statement, bAutocommitOn)) {
        bAutocommitOn = statement.bAutocommitOnAfter();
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

eTransactionText g_eTransactionText(const char* pszSQL, bool bAutocommitOn)
{
    const stTextKinds kinds = ReadTextKinds(pszSQL, bAutocommitOn);
    if (kinds.bCommit)
        return eTransactionText::Commit;
    return kinds.nStatements == 1 && kinds.bOnlyRollBack ? eTransactionText::RollBack : eTransactionText::Other;
}

eTransactionRestart g_eTransactionRestart(const char* pszSQL)
{
    // Whether a statement ends the transaction and begins another does not
    // hang on autocommit.
    const stTextKinds kinds = ReadTextKinds(pszSQL, false);
    if (!kinds.bRestart)
        return eTransactionRestart::None;
    if (kinds.nStatements > 1)
        return eTransactionRestart::AmongOthers;
    return kinds.bOnlyRollBack ? eTransactionRestart::RollBack : eTransactionRestart::Commit;
}

stTextRowEffects g_TextRowEffects(const char* pszSQL)
{
    stTextRowEffects effects;
    if (pszSQL == nullptr)
        return effects;
    CStatementReader reader(pszSQL);
    stStatement statement;
    while (reader.bNext(&statement, false)) {
        if (statement.bEmpty())
            continue;
        effects.bRollBackToSavepoint = effects.bRollBackToSavepoint || bRollBackToSavepoint(statement);
        effects.bMayWriteRows = effects.bMayWriteRows || !bWritesNoRow(statement);
    }
    return effects;
}
