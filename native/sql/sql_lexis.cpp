// The server's reading of a query's text, piece by piece (sql_lexis.h), and
// the questions the command asks of a host's text through it.
#include "native/sql/sql_lexis.h"

#include <cwchar>

namespace {

// Names are opened and closed by one backtick in every wrapper below; a doubled backtick inside a
// name stands for one (see _nName).
constexpr wchar_t kServerQuote[] = L"`";

bool bBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// Any code point at or above 0x80 counts as a word character, so non-ASCII letters stay inside a
// word or unquoted name.
bool bWordCharacter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'$' || static_cast<uint32_t>(c) >= 0x80;
}

bool bDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Only a to z are folded. Other letters compare as they are, so keyword matching is
// ASCII-insensitive only.
wchar_t cAsciiUpper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

long nLength(const wchar_t* psz)
{
    return psz != nullptr ? static_cast<long>(std::wcslen(psz)) : 0;
}

}  // namespace

// A null text or a non-positive length gives an empty text, on which bNext returns false at once.
CNASqlLexis::CNASqlLexis(const wchar_t* pszText, long nText, const wchar_t* pszOpen, const wchar_t* pszClose,
                         unsigned nSqlMode)
    : m_pszText(pszText),
      m_nText(pszText != nullptr && nText > 0 ? nText : 0),
      m_pszOpen(pszOpen),
      m_nOpen(nLength(pszOpen)),
      m_pszClose(pszClose),
      m_nClose(nLength(pszClose)),
      m_nSqlMode(nSqlMode)
{
    // Both delimiters must be non-empty. Otherwise both are zeroed and quoted names are never
    // recognised, since _bAt rejects a zero length.
    if (m_nOpen == 0 || m_nClose == 0)
        m_nOpen = m_nClose = 0;
}

bool CNASqlLexis::_bAt(long nAt, const wchar_t* psz, long n) const
{
    // Comparing n with m_nText - nAt instead of nAt + n with m_nText avoids overflow. A negative
    // nAt, as bKeyword may pass near the start, is no match.
    if (n <= 0 || nAt < 0 || n > m_nText - nAt)
        return false;
    for (long i = 0; i < n; ++i) {
        if (m_pszText[nAt + i] != psz[i])
            return false;
    }
    return true;
}

// Returns the index just past the closing quote, or -1 when the text ends first. A doubled quote
// is one character. With escapes, a backslash skips the next character. For 'a''b' at 0: the
// quotes at 2 and 3 pair up, the quote at 5 closes, and the result is 6.
long CNASqlLexis::_nQuoted(long nAt, wchar_t cQuote, bool bEscapes) const
{
    for (long i = nAt + 1; i < m_nText; ++i) {
        const wchar_t c = m_pszText[i];
        if (c == L'\\' && bEscapes) {
            ++i;
        } else if (c == cQuote) {
            if (i + 1 < m_nText && m_pszText[i + 1] == cQuote)
                ++i;
            else
                return i + 1;
        }
    }
    return -1;
}

// Works like _nQuoted with multi-character delimiters and no backslash escapes. For `a``b` the
// close at 2 is doubled, so the scan jumps to 4, and the close at 5 gives 6.
long CNASqlLexis::_nName(long nAt) const
{
    for (long i = nAt + m_nOpen; i < m_nText;) {
        if (!_bAt(i, m_pszClose, m_nClose)) {
            ++i;
        } else if (_bAt(i + m_nClose, m_pszClose, m_nClose)) {
            i += 2 * m_nClose;
        } else {
            return i + m_nClose;
        }
    }
    return -1;
}

// The newline belongs to the comment. Without one, -1 marks the comment as running open to the
// end.
long CNASqlLexis::_nLineEnd(long nAt) const
{
    for (long i = nAt; i < m_nText; ++i) {
        if (m_pszText[i] == L'\n')
            return i + 1;
    }
    return -1;
}

long CNASqlLexis::_nBlockEnd(long nAt, int nNested) const
{
    for (long k = nAt; k + 1 < m_nText; ++k) {
        if (m_pszText[k] == L'*' && m_pszText[k + 1] == L'/')
            return k + 2;
        if (nNested > 0 && m_pszText[k] == L'/' && m_pszText[k + 1] == L'*') {
            const long nInner = _nBlockEnd(k + 2, nNested - 1);
            if (nInner < 0)
                return -1;
            k = nInner - 1;
        }
    }
    return -1;
}

// Returns -1 when the mode names no MariaDB server, 1 to read the comment as code and 0 to skip
// it. With a server of 100500: !50708 gives 0, since it lies in MySQL's range; M!50708 gives 1;
// !100200 gives 1.
int CNASqlLexis::_nJudge(long nAt, long nMark, long nDigits) const
{
    const unsigned nServer = NASqlMode::nMariaDBVersion(m_nSqlMode);
    if (nServer == 0)
        return -1;
    unsigned nVersion = 0;
    for (long k = 0; k < nDigits; ++k)
        nVersion = nVersion * 10 + static_cast<unsigned>(m_pszText[nAt + nMark + k] - L'0');
    // MariaDB leaves MySQL's versions from 5.7 on to MySQL, but for its own
    // mark.
    const bool bOwnMark = nMark == 4;
    return nVersion <= nServer && (nVersion < 50700 || nVersion > 99999 || bOwnMark) ? 1 : 0;
}

bool CNASqlLexis::bNext()
{
    if (m_nAt >= m_nText)
        return false;
    const long n = m_nText;
    const wchar_t* p = m_pszText;
    const long i = m_nAt;
    const wchar_t c = p[i];
    const wchar_t cNext = i + 1 < n ? p[i + 1] : L'\0';
    // Depth is taken before this token changes it. So a '(' is at the outer depth and its matching
    // ')' at the inner one.
    m_nDepth = m_nNextDepth;
    m_nStart = i;
    m_bOpen = false;
    m_bLine = false;
    m_bUnjudged = false;
    long nEnd = i + 1;
    if (bBlank(c)) {
        m_eKind = kBlank;
        while (nEnd < n && bBlank(p[nEnd]))
            ++nEnd;
    } else if (m_bInVersioned && c == L'*' && cNext == L'/') {
        // The end of a versioned comment, whose content was code.
        m_eKind = kComment;
        m_bInVersioned = false;
        nEnd = i + 2;
    } else if (c == L'/' && cNext == L'*') {
        m_eKind = kComment;
        const wchar_t cThird = i + 2 < n ? p[i + 2] : L'\0';
        const long nMark = cThird == L'!' ? 3 : cThird == L'M' && i + 3 < n && p[i + 3] == L'!' ? 4 : 0;
        long nDigits = 0;
        while (nMark > 0 && nDigits < 6 && i + nMark + nDigits < n && bDigit(p[i + nMark + nDigits]))
            ++nDigits;
        if (nDigits < 5)
            nDigits = 0;
        const int nJudged = nMark > 0 && nDigits > 0 ? _nJudge(i, nMark, nDigits) : 1;
        if (nMark > 0 && nJudged != 0) {
            // The opening mark of a versioned comment and its version: what
            // follows is code up to the next */ (inside another, a run one
            // cannot be judged: the first */ ends both).
            nEnd = i + nMark + nDigits;
            // With no known server the content is still read as code but flagged. A second version
            // mark inside an open versioned comment is flagged too.
            m_bUnjudged = nJudged < 0 || (m_bInVersioned && nDigits > 0);
            m_bInVersioned = true;
        } else if (nMark > 0 && !m_bInVersioned) {
            // Skipped whole, over one level of comments inside it.
            nEnd = _nBlockEnd(i + nMark + nDigits, 1);
        } else {
            nEnd = _nBlockEnd(i + 2, 0);
        }
    } else if ((c == L'-' && cNext == L'-' &&
                (i + 2 >= n || static_cast<uint32_t>(p[i + 2]) <= 0x20 || p[i + 2] == 0x7F)) ||
               c == L'#') {
        // A dash dash opens a comment only before a blank, a control
        // character or the end; "--1" is minus minus one.
        m_eKind = kComment;
        m_bLine = true;
        nEnd = _nLineEnd(i);
    } else if (c == L'"' && (m_nSqlMode & NASqlMode::kAnsiQuotes) != 0) {
        m_eKind = kName;
        nEnd = _nQuoted(i, c, false);
    } else if (c == L'\'' || c == L'"') {
        m_eKind = kString;
        nEnd = _nQuoted(i, c, (m_nSqlMode & NASqlMode::kNoBackslashEscapes) == 0);
    } else if (m_nOpen > 0 && _bAt(i, m_pszOpen, m_nOpen)) {
        m_eKind = kName;
        nEnd = _nName(i);
    } else if (bWordCharacter(c)) {
        m_eKind = kWord;
        while (nEnd < n && bWordCharacter(p[nEnd]))
            ++nEnd;
    } else {
        // Every other character is a one-character mark. Extra ')' never drive the depth below 0.
        m_eKind = kMark;
        if (c == L'(')
            ++m_nNextDepth;
        else if (c == L')' && m_nNextDepth > 0)
            --m_nNextDepth;
    }
    // An unclosed string, name or comment covers the rest of the text and sets bOpen.
    if (nEnd < 0) {
        m_bOpen = true;
        nEnd = n;
    }
    m_nEnd = nEnd;
    m_nAt = nEnd;
    return true;
}

bool CNASqlLexis::bKeyword(const wchar_t* pszWord) const
{
    // The whole token must match in length, so LIMIT does not match LIMITS.
    if (m_eKind != kWord || pszWord == nullptr)
        return false;
    const long nWord = nLength(pszWord);
    if (m_nEnd - m_nStart != nWord)
        return false;
    for (long k = 0; k < nWord; ++k) {
        if (cAsciiUpper(m_pszText[m_nStart + k]) != cAsciiUpper(pszWord[k]))
            return false;
    }
    if (m_nStart == 0)
        return true;
    // A variable, whatever its letters.
    const wchar_t cBefore = m_pszText[m_nStart - 1];
    if (cBefore == L'@')
        return false;
    if (cBefore != L'.')
        return true;
    // Behind a name and a point, a qualified name's part (t.limit); behind
    // a number's point, a keyword (1.LIMIT).
    const long nPoint = m_nStart - 1;
    // A point just after a quoted name's close (`t`.limit, or "t".limit in ANSI mode) makes a name
    // part; nPoint - m_nClose may be negative, which _bAt rejects.
    if (_bAt(nPoint - m_nClose, m_pszClose, m_nClose) ||
        ((m_nSqlMode & NASqlMode::kAnsiQuotes) != 0 && nPoint > 0 && m_pszText[nPoint - 1] == L'"'))
        return false;
    long nBefore = nPoint;
    bool bNumber = true;
    while (nBefore > 0 && bWordCharacter(m_pszText[nBefore - 1])) {
        bNumber = bNumber && bDigit(m_pszText[nBefore - 1]);
        --nBefore;
    }
    // True when nothing word-like precedes the point, or only digits do: 1.LIMIT is a keyword,
    // t.limit is not.
    return nBefore == nPoint || bNumber;
}

long NA_nFindKeyword(const wchar_t* pszText, long nText, const wchar_t* pszKeyword, long nLast,
                     bool bOutsideParentheses, unsigned nSqlMode)
{
    return NA_nFindKeyword(pszText, nText, kServerQuote, kServerQuote, pszKeyword, nLast, bOutsideParentheses,
                           nSqlMode);
}

long NA_nFindKeyword(const wchar_t* pszText, long nText, const wchar_t* pszOpen, const wchar_t* pszClose,
                     const wchar_t* pszKeyword, long nLast, bool bOutsideParentheses, unsigned nSqlMode)
{
    if (pszText == nullptr || nText <= 0 || nLength(pszKeyword) == 0)
        return -1;
    // -1 or an index past the end means the last character. A result of 0 or less leaves no
    // position after the first where a keyword could start.
    if (nLast == -1 || nLast > nText - 1)
        nLast = nText - 1;
    if (nLast <= 0)
        return -1;
    long nFound = -1;
    CNASqlLexis lexis(pszText, nText, pszOpen, pszClose, nSqlMode);
    while (lexis.bNext() && lexis.nGetStart() <= nLast) {
        // Only the last match is kept. A keyword at position 0 or one ending at the text's end is
        // never reported.
        if (lexis.nGetStart() > 0 && lexis.nGetEnd() < nText && (!bOutsideParentheses || lexis.nGetDepth() == 0) &&
            lexis.bKeyword(pszKeyword))
            nFound = lexis.nGetStart();
    }
    return nFound;
}

// Returns the start of the comment holding nAt, else nAt itself. For "SELECT 1 -- x" with nAt 13,
// the open line comment covers its end, so the result is 9.
long NA_nBeforeComment(const wchar_t* pszText, long nText, long nAt, unsigned nSqlMode)
{
    CNASqlLexis lexis(pszText, nText, kServerQuote, kServerQuote, nSqlMode);
    while (lexis.bNext() && lexis.nGetStart() < nAt) {
        const bool bInside = nAt < lexis.nGetEnd() || (lexis.bOpen() && nAt == lexis.nGetEnd());
        if (lexis.eGetKind() == CNASqlLexis::kComment && bInside)
            return lexis.nGetStart();
    }
    return nAt;
}

// True only when the final token is a line comment with no newline after it, so text appended
// after it would be commented out.
bool NA_bEndsInLineComment(const wchar_t* pszText, long nText, unsigned nSqlMode)
{
    CNASqlLexis lexis(pszText, nText, kServerQuote, kServerQuote, nSqlMode);
    bool bLineOpen = false;
    while (lexis.bNext())
        bLineOpen = lexis.bLineComment() && lexis.bOpen();
    return bLineOpen;
}

// False when any string, name or comment ends after nAt, including one that began before nAt. An
// empty text gives true.
bool NA_bCodeToTheEnd(const wchar_t* pszText, long nText, long nAt, unsigned nSqlMode)
{
    CNASqlLexis lexis(pszText, nText, kServerQuote, kServerQuote, nSqlMode);
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (lexis.nGetEnd() > nAt &&
            (eKind == CNASqlLexis::kString || eKind == CNASqlLexis::kName || eKind == CNASqlLexis::kComment))
            return false;
    }
    return true;
}

// True when a significant token follows a semicolon at depth 0. "SELECT 1; -- x" gives false;
// "a;b" and ";;" give true.
bool NA_bSeveralStatements(const wchar_t* pszText, long nText, unsigned nSqlMode)
{
    if (pszText == nullptr || nText <= 0)
        return false;
    CNASqlLexis lexis(pszText, nText, kServerQuote, kServerQuote, nSqlMode);
    bool bEnded = false;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        if (bEnded)
            return true;
        bEnded = eKind == CNASqlLexis::kMark && lexis.nGetDepth() == 0 && pszText[lexis.nGetStart()] == L';';
    }
    return false;
}

// Gives the index of a depth-0 semicolon only when it is the last significant token, and -1 when
// anything significant follows, e.g. "SELECT 1;;".
long NA_nFinalSemicolon(const wchar_t* pszText, long nText, unsigned nSqlMode)
{
    if (pszText == nullptr || nText <= 0)
        return -1;
    CNASqlLexis lexis(pszText, nText, kServerQuote, kServerQuote, nSqlMode);
    long nFinal = -1;
    while (lexis.bNext()) {
        const CNASqlLexis::eKind eKind = lexis.eGetKind();
        if (eKind == CNASqlLexis::kBlank || eKind == CNASqlLexis::kComment)
            continue;
        if (nFinal >= 0)
            return -1;
        if (eKind == CNASqlLexis::kMark && lexis.nGetDepth() == 0 && pszText[lexis.nGetStart()] == L';')
            nFinal = lexis.nGetStart();
    }
    return nFinal;
}

// Only a backslash or a double quote can change how bNext splits a text under these two mode bits.
// A text without either reads the same in every mode.
unsigned NA_nSqlModeThatMatters(const wchar_t* pszText, long nText)
{
    unsigned nMatters = 0;
    for (long i = 0; pszText != nullptr && i < nText; ++i) {
        if (pszText[i] == L'\\')
            nMatters |= NASqlMode::kNoBackslashEscapes;
        else if (pszText[i] == L'"')
            nMatters |= NASqlMode::kAnsiQuotes;
    }
    return nMatters;
}
