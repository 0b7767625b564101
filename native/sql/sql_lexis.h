#pragma once

// A query's text read piece by piece as the server reads it, so that what
// the driver looks for in a host's text (its own LIMIT, a clause keyword)
// and where it writes into it (a WHERE, an ORDER BY, a LIMIT behind it) are
// never taken from, nor put into, a string, a quoted name or a comment.
//
// The pieces: a word (letters, digits, '_', '$' and every character past
// ASCII, as the server's identifiers take them); a string in single or
// double quotes (a backslash takes the next character in, a doubled quote
// stands for one); a name between the connection's quotes (a doubled
// closing quote stands for one); a comment: /* to */, "--" before a blank,
// a control character or the text's end, and '#', both to the line's end,
// its line end included; a run of blanks (space, tab, line feed, vertical
// tab, form feed, carriage return); or any other character alone. A string,
// name or comment the text ends inside is open.
//
// A versioned comment (/*! or /*M!, then a version of five or six digits)
// is read as the server of the version the reading is given judges it:
// MariaDB runs its content as code when the version is at most its own
// (MySQL's versions 50700 to 99999 only behind /*M!), and skips it
// otherwise, to its */ over one level of /* */ inside it. Run, its opening
// mark with the version and its closing */ are pieces of their own, read as
// comments, its content code; skipped, it is one comment. Without a
// server's version its content is read as code, and its opening mark is
// unjudged: the server may read it otherwise. Without a version (fewer
// digits) the content is code on every server. Inside a content run as
// code, a /* comment ends at the first */, a versioned one skipped too; one
// that would run is unjudged (the server refuses such a text).
//
// The session's sql_mode changes two of these readings, as it does on the
// server: under NO_BACKSLASH_ESCAPES a backslash in a string is a character
// like any other (only a doubled quote stands for one), and under
// ANSI_QUOTES a text in double quotes is a name (a doubled double quote
// stands for one, a backslash is no escape). The connection says which
// holds for the session a host's text goes to (CNAConnectionDescription::
// bGetSqlMode); the driver's own texts are read by the server's default.
//
// Every read stays inside the length given; nothing here allocates.
#include <cstdint>

// The parts of the session's sql_mode the reading of a text depends on; 0
// is the server's default.
namespace NASqlMode {
constexpr unsigned kNoBackslashEscapes = 1;
constexpr unsigned kAnsiQuotes = 2;
// The server is MariaDB of the version held above kVersionShift (major *
// 10000 + minor * 100 + patch, as its versioned comments are numbered):
// such comments are judged as it judges them.
constexpr unsigned kMariaDB = 4;
constexpr unsigned kVersionShift = 8;
constexpr unsigned kMaxVersion = 999999;
// The reading of a MariaDB server of that version added to the mode (a
// version past six digits is none).
constexpr unsigned nWithMariaDB(unsigned nMode, unsigned nVersion)
{
    return nVersion == 0 || nVersion > kMaxVersion ? nMode : nMode | kMariaDB | nVersion << kVersionShift;
}
// The MariaDB version of the reading; 0 when none is known.
constexpr unsigned nMariaDBVersion(unsigned nMode)
{
    return (nMode & kMariaDB) != 0 ? nMode >> kVersionShift : 0;
}
}  // namespace NASqlMode

class CNASqlLexis
{
public:
    enum eKind
    {
        kWord,
        kMark,
        kBlank,
        kString,
        kName,
        kComment,
    };

    // Over nText characters; names quoted between pszOpen and pszClose (the
    // connection's quotes; no quoted names when either is null or empty),
    // strings and double quotes read by the session's sql_mode (NASqlMode).
    CNASqlLexis(const wchar_t* pszText, long nText, const wchar_t* pszOpen, const wchar_t* pszClose,
                unsigned nSqlMode = 0);

    // The next piece; false at the text's end.
    bool bNext();

    eKind eGetKind() const { return m_eKind; }
    long nGetStart() const { return m_nStart; }
    long nGetEnd() const { return m_nEnd; }
    // Whether the piece runs to the text's end unclosed.
    bool bOpen() const { return m_bOpen; }
    // Whether the piece is a line comment ("--" or '#').
    bool bLineComment() const { return m_bLine; }
    // Whether the piece opens a versioned comment the reading cannot judge
    // (see above).
    bool bUnjudged() const { return m_bUnjudged; }
    // Parentheses of code open before the piece.
    long nGetDepth() const { return m_nDepth; }
    // Whether the piece is that keyword: a word of the same letters (ASCII
    // case ignored) that is no name: not right behind a name and '.' (a
    // qualified name's part; behind a number's point it is a keyword), nor
    // behind '@' (a variable).
    bool bKeyword(const wchar_t* pszWord) const;

private:
    long _nQuoted(long nAt, wchar_t cQuote, bool bEscapes) const;
    long _nName(long nAt) const;
    long _nLineEnd(long nAt) const;
    // The end of a block comment whose content starts at nAt (-1: open),
    // over the levels of /* */ inside it given.
    long _nBlockEnd(long nAt, int nNested) const;
    // The versioned comment at nAt (its mark of nMark characters, then
    // nDigits of version) as the reading judges it: 1 run, 0 skipped, -1
    // not known.
    int _nJudge(long nAt, long nMark, long nDigits) const;
    bool _bAt(long nAt, const wchar_t* psz, long n) const;

    const wchar_t* m_pszText;
    long m_nText;
    const wchar_t* m_pszOpen;
    long m_nOpen;
    const wchar_t* m_pszClose;
    long m_nClose;
    unsigned m_nSqlMode;
    long m_nAt = 0;
    eKind m_eKind = kMark;
    long m_nStart = 0;
    long m_nEnd = 0;
    bool m_bOpen = false;
    bool m_bLine = false;
    bool m_bUnjudged = false;
    long m_nDepth = 0;
    long m_nNextDepth = 0;
    bool m_bInVersioned = false;
};

// The functions below read names in the server's own quotes, backquotes,
// and strings and double quotes by the sql_mode given (NASqlMode; 0 the
// server's default).

// The last place where the keyword stands as a piece of code, after the
// text's first character and before its last, starting at or before nLast
// (-1: anywhere); at any depth of parentheses, or outside them only. -1
// when there is none.
long NA_nFindKeyword(const wchar_t* pszText, long nText, const wchar_t* pszKeyword, long nLast,
                     bool bOutsideParentheses, unsigned nSqlMode = 0);
// The same with the names in the quotes given (the connection's).
long NA_nFindKeyword(const wchar_t* pszText, long nText, const wchar_t* pszOpen, const wchar_t* pszClose,
                     const wchar_t* pszKeyword, long nLast, bool bOutsideParentheses, unsigned nSqlMode = 0);

// Where the driver's text cut into the host's at nAt lands as code: nAt
// itself, or, when the text before nAt ends inside a comment, the start of
// that comment.
long NA_nBeforeComment(const wchar_t* pszText, long nText, long nAt, unsigned nSqlMode = 0);

// Whether the text ends inside a line comment, which only a line end closes:
// what is written behind it must begin with one.
bool NA_bEndsInLineComment(const wchar_t* pszText, long nText, unsigned nSqlMode = 0);

// Whether from nAt to the text's end there is code only: no string, quoted
// name or comment begins or runs there.
bool NA_bCodeToTheEnd(const wchar_t* pszText, long nText, long nAt, unsigned nSqlMode = 0);

// Whether the text holds code behind a ';' that ends a statement (outside
// parentheses): a statement after the first. A ';' followed by blanks and
// comments only ends the one statement.
bool NA_bSeveralStatements(const wchar_t* pszText, long nText, unsigned nSqlMode = 0);

// Where the ';' that ends the one statement stands: a ';' of code outside
// parentheses with blanks and comments only behind it; -1 when there is
// none (none at all, or code behind it).
long NA_nFinalSemicolon(const wchar_t* pszText, long nText, unsigned nSqlMode = 0);

// Whether the session's sql_mode may change how the text reads: only a
// backslash and a double quote read otherwise under NO_BACKSLASH_ESCAPES or
// ANSI_QUOTES (NASqlMode bits that can matter, 0 when none can).
unsigned NA_nSqlModeThatMatters(const wchar_t* pszText, long nText);
