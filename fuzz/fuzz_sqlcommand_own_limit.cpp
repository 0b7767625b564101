// A host's query text of SQL's pieces in any order (strings, quoted names,
// comments of every kind and versioned ones, blanks the server takes,
// parentheses, qualified names and variables, LIMIT and the other clauses
// that follow an ORDER BY in any case) read by the driver, under each
// sql_mode that changes the reading (NO_BACKSLASH_ESCAPES, ANSI_QUOTES) and
// with or without a MariaDB server's version that judges the versioned
// comments, against a small statement of the server's lexical rule written
// here on its own, character by character: the last LIMIT outside
// parentheses and at any depth; where the clauses behind the ORDER BY
// begin, through the parsed-query adapter (the first of them outside
// parentheses, in the text without its final ';'); whether the text ends
// inside a line comment; whether a statement follows a ';'; where the
// final ';' stands; where a clause cut into the text at any place lands;
// and that the LIMIT the command writes behind the text is code (behind a
// line end when the text ends in a line comment), or that the text already
// ends in LIMIT 0.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_connection.h"
#include "fuzz/fuzz_standin.h"
#include "native/sql/command.h"
#include "native/sql/sql_lexis.h"
#include "native/sql/sql_parser_info.h"
#include "tests/host/db/standin_parsed_query.h"

namespace {

void Check(bool ok, int nLine = __builtin_LINE())
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed at line %d\n", nLine);
    std::abort();
}

const wchar_t* const kPieces[] = {
    L" ",     L"\t",     L"\n",    L"\v",       L"\f",     L"\r",   L"LIMIT", L"limit", L"Limit", L" 1",
    L"'",     L"\"",     L"`",     L"\\",       L"/*",     L"*/",   L"/*!",   L"/*M!",  L"50000", L"--",
    L"-- ",   L"#",      L"(",     L")",        L".",      L"@",    L"x",     L"1",     L",",     L"''",
    L"``",    L"ORDER",  L"BY",    L"WHERE",    L"\u00e9", L"\x7f", L"=",     L"*",     L"-",     L"/",
    L" FROM", L" t",     L"$",     L"\x01",     L"M!",     L"!",     L"FOR",   L"OFFSET", L"into",  L";",
    L"FETCH", L"\"\"",  L"99999", L"101119", L"50700", L"/*M!999999", L"/*!101120",
};

// The MariaDB versions a reading may judge versioned comments by.
constexpr unsigned kVersions[] = {101119, 50699, 100000, 999999};

// The clauses that may follow an ORDER BY.
const wchar_t* const kTailWords[] = {L"LIMIT", L"OFFSET", L"FETCH", L"FOR", L"LOCK", L"INTO", L"PROCEDURE"};

// The statement of the server's lexical rule: each character's class.
enum eClass : uint8_t
{
    kCode,
    kString,
    kName,
    kComment,
};

struct Reading
{
    std::vector<eClass> classes;
    // For a comment character: where its comment starts and whether the
    // comment is closed by (or at) that character's successors.
    std::vector<long> commentStart;
    std::vector<long> commentLast;  // its last character; -1: open to the end
    bool bEndsInLineComment = false;
};

// The parts of the session's sql_mode the reading follows (NASqlMode), and
// the MariaDB server's version (0: none known).
struct Mode
{
    bool bNoBackslashEscapes;
    bool bAnsiQuotes;
    unsigned nVersion = 0;
};

bool bIdentifier(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
           c == L'$' || static_cast<uint32_t>(c) >= 0x80;
}

Reading Read(const std::wstring& s, Mode m)
{
    const long n = static_cast<long>(s.size());
    Reading r;
    r.classes.assign(s.size(), kCode);
    r.commentStart.assign(s.size(), -1);
    r.commentLast.assign(s.size(), -1);
    enum
    {
        CODE,
        STRING,
        NAME,
        BLOCK,
        LINE
    } mode = CODE;
    wchar_t quote = 0;
    bool versioned = false;
    long start = 0;
    const auto c = [&](long i) { return i < n ? s[static_cast<size_t>(i)] : L'\0'; };
    const auto comment = [&](long from, long to, bool closed) {
        for (long k = from; k <= to && k < n; ++k) {
            r.classes[static_cast<size_t>(k)] = kComment;
            r.commentStart[static_cast<size_t>(k)] = from;
            r.commentLast[static_cast<size_t>(k)] = closed ? to : -1;
        }
    };
    for (long i = 0; i < n; ++i) {
        switch (mode) {
        case CODE:
            if (versioned && c(i) == L'*' && c(i + 1) == L'/') {
                comment(i, i + 1, true);
                versioned = false;
                ++i;
            } else if (c(i) == L'/' && c(i + 1) == L'*' && (c(i + 2) == L'!' || (c(i + 2) == L'M' && c(i + 3) == L'!'))) {
                const bool own = c(i + 2) == L'M';
                long k = i + (own ? 4 : 3);
                // A version of five or six digits; fewer are code.
                long digits = 0;
                unsigned version = 0;
                while (digits < 6 && c(k + digits) >= L'0' && c(k + digits) <= L'9')
                    version = version * 10 + static_cast<unsigned>(c(k + digits++) - L'0');
                if (digits < 5)
                    digits = 0;
                const bool skipped = digits > 0 && m.nVersion != 0 &&
                                     !(version <= m.nVersion && (version < 50700 || version > 99999 || own));
                if (skipped) {
                    // Skipped whole: outside a versioned comment over one
                    // level of comments inside it, inside one to its first */.
                    long end = -1;
                    int nested = 0;
                    for (long j = k + digits; j + 1 < n; ++j) {
                        if (c(j) == L'*' && c(j + 1) == L'/') {
                            if (nested == 0 || versioned) {
                                end = j + 1;
                                break;
                            }
                            --nested;
                            ++j;
                        } else if (!versioned && nested == 0 && c(j) == L'/' && c(j + 1) == L'*') {
                            ++nested;
                            ++j;
                        }
                    }
                    if (end < 0) {
                        mode = BLOCK;
                        start = i;
                        i = n - 1;
                        break;
                    }
                    comment(i, end, true);
                    i = end;
                } else {
                    k += digits;
                    comment(i, k - 1, true);
                    versioned = true;
                    i = k - 1;
                }
            } else if (c(i) == L'/' && c(i + 1) == L'*') {
                mode = BLOCK;
                start = i;
                ++i;
            } else if ((c(i) == L'-' && c(i + 1) == L'-' && (i + 2 >= n || c(i + 2) <= L' ' || c(i + 2) == 0x7F)) ||
                       c(i) == L'#') {
                mode = LINE;
                start = i;
            } else if (c(i) == L'`' || (c(i) == L'"' && m.bAnsiQuotes)) {
                mode = NAME;
                quote = c(i);
                r.classes[static_cast<size_t>(i)] = kName;
            } else if (c(i) == L'\'' || c(i) == L'"') {
                mode = STRING;
                quote = c(i);
                r.classes[static_cast<size_t>(i)] = kString;
            }
            break;
        case STRING:
            r.classes[static_cast<size_t>(i)] = kString;
            if (c(i) == L'\\' && i + 1 < n && !m.bNoBackslashEscapes) {
                r.classes[static_cast<size_t>(++i)] = kString;
            } else if (c(i) == quote) {
                if (c(i + 1) == quote)
                    r.classes[static_cast<size_t>(++i)] = kString;
                else
                    mode = CODE;
            }
            break;
        case NAME:
            r.classes[static_cast<size_t>(i)] = kName;
            if (c(i) == quote) {
                if (c(i + 1) == quote)
                    r.classes[static_cast<size_t>(++i)] = kName;
                else
                    mode = CODE;
            }
            break;
        case BLOCK:
            if (c(i) == L'*' && c(i + 1) == L'/') {
                comment(start, i + 1, true);
                mode = CODE;
                ++i;
            }
            break;
        case LINE:
            if (c(i) == L'\n') {
                comment(start, i, true);
                mode = CODE;
            }
            break;
        }
    }
    if (mode == BLOCK || mode == LINE)
        comment(start, n - 1, false);
    r.bEndsInLineComment = mode == LINE;
    return r;
}

// The words of code (after the first character, before the last) that are
// keywords: not behind '@', nor behind a name and a point; with the depth
// of parentheses each stands at.
struct Keyword
{
    long at;
    long depth;
    std::wstring word;  // upper case
};

std::vector<Keyword> Keywords(const std::wstring& s, const Reading& r)
{
    const long n = static_cast<long>(s.size());
    const auto code = [&](long i) { return i >= 0 && i < n && r.classes[static_cast<size_t>(i)] == kCode; };
    long depth = 0;
    std::vector<Keyword> found;
    for (long i = 0; i < n; ++i) {
        if (!code(i))
            continue;
        const wchar_t ch = s[static_cast<size_t>(i)];
        if (ch == L'(')
            ++depth;
        else if (ch == L')' && depth > 0)
            --depth;
        if (!bIdentifier(ch) || (code(i - 1) && bIdentifier(s[static_cast<size_t>(i - 1)])))
            continue;
        long end = i;
        while (code(end) && bIdentifier(s[static_cast<size_t>(end)]))
            ++end;
        std::wstring word = s.substr(static_cast<size_t>(i), static_cast<size_t>(end - i));
        for (wchar_t& w : word)
            w = w >= L'a' && w <= L'z' ? static_cast<wchar_t>(w - 32) : w;
        bool keyword = i > 0 && end < n;
        if (keyword && s[static_cast<size_t>(i - 1)] == L'@')
            keyword = false;
        if (keyword && s[static_cast<size_t>(i - 1)] == L'.') {
            // Behind a name's point a name; behind a number's, a keyword.
            long k = i - 1;
            if (k > 0 && r.classes[static_cast<size_t>(k - 1)] == kName)
                keyword = false;
            bool digits = true;
            long j = k;
            while (j > 0 && code(j - 1) && bIdentifier(s[static_cast<size_t>(j - 1)])) {
                digits = digits && s[static_cast<size_t>(j - 1)] >= L'0' && s[static_cast<size_t>(j - 1)] <= L'9';
                --j;
            }
            if (j < k && !digits)
                keyword = false;
        }
        if (keyword)
            found.push_back({i, depth, word});
        i = end - 1;
    }
    return found;
}

// The last LIMIT keyword, outside parentheses or at any depth; -1.
long LastLimit(const std::wstring& s, const Reading& r, bool outside)
{
    long found = -1;
    for (const Keyword& k : Keywords(s, r)) {
        if (k.word == L"LIMIT" && (!outside || k.depth == 0))
            found = k.at;
    }
    return found;
}

// The first clause that may follow an ORDER BY, outside parentheses; -1.
long FirstTail(const std::wstring& s, const Reading& r)
{
    for (const Keyword& k : Keywords(s, r)) {
        for (const wchar_t* word : kTailWords) {
            if (k.depth == 0 && k.word == word)
                return k.at;
        }
    }
    return -1;
}

// Whether code follows a ';' of code outside parentheses.
bool SeveralStatements(const std::wstring& s, const Reading& r)
{
    long depth = 0;
    bool ended = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (r.classes[i] != kCode) {
            // A string or a name after the end is a statement.
            if (ended && r.classes[i] != kComment)
                return true;
            continue;
        }
        const wchar_t ch = s[i];
        if (ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\v' || ch == L'\f' || ch == L'\r')
            continue;
        if (ended)
            return true;
        if (ch == L'(')
            ++depth;
        else if (ch == L')' && depth > 0)
            --depth;
        else if (ch == L';' && depth == 0)
            ended = true;
    }
    return false;
}

// Where the ';' that ends the one statement stands: one of code outside
// parentheses with nothing but blanks and comments behind it; -1.
long FinalSemicolon(const std::wstring& s, const Reading& r)
{
    long depth = 0;
    long final = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (r.classes[i] == kComment)
            continue;
        const wchar_t ch = s[i];
        if (r.classes[i] == kCode &&
            (ch == L' ' || ch == L'\t' || ch == L'\n' || ch == L'\v' || ch == L'\f' || ch == L'\r'))
            continue;
        if (final >= 0)
            return -1;
        if (r.classes[i] != kCode)
            continue;
        if (ch == L'(')
            ++depth;
        else if (ch == L')' && depth > 0)
            --depth;
        else if (ch == L';' && depth == 0)
            final = static_cast<long>(i);
    }
    return final;
}

// Where a piece cut into the text at p lands as code.
long BeforeComment(const Reading& r, long n, long p)
{
    if (p <= 0 || p > n || r.classes[static_cast<size_t>(p - 1)] != kComment)
        return p;
    const long last = r.commentLast[static_cast<size_t>(p - 1)];
    const bool inside = last < 0 || last >= p;
    return inside ? r.commentStart[static_cast<size_t>(p - 1)] : p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vxfuzz::StartHost();
    CTestConnection* connection = vxfuzz::FuzzConnection();
    connection->SetRuntimeCodePage(1252);
    connection->SetClientTextCodePage(65001);
    connection->SetDBKind(5);
    connection->SetQuotes(L"`", L"`");
    if (size < 2)
        return 0;
    std::wstring text = (data[0] & 1) ? L"SELECT a FROM t" : L"";
    for (size_t i = 2; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0xC0)
            text += kPieces[b % std::size(kPieces)];
        else
            text += static_cast<wchar_t>(b - 0xC0 + 0x20);
    }
    const long n = static_cast<long>(text.size());
    // The session's sql_mode and the server's version, from the first byte.
    const Mode mode{(data[0] & 2) != 0, (data[0] & 4) != 0, (data[0] & 8) != 0 ? kVersions[(data[0] >> 4) & 3] : 0};
    const unsigned nSqlMode = NASqlMode::nWithMariaDB((mode.bNoBackslashEscapes ? NASqlMode::kNoBackslashEscapes : 0u) |
                                                          (mode.bAnsiQuotes ? NASqlMode::kAnsiQuotes : 0u),
                                                      mode.nVersion);
    const Reading reading = Read(text, mode);

    Check(NA_nFindKeyword(text.c_str(), n, L"LIMIT", -1, true, nSqlMode) == LastLimit(text, reading, true));
    Check(CNACommand::s_nGetClauseStart(connection, text.c_str(), L"LIMIT", -1, nSqlMode) ==
          LastLimit(text, reading, false));
    Check(NA_bEndsInLineComment(text.c_str(), n, nSqlMode) == reading.bEndsInLineComment);
    Check(NA_bSeveralStatements(text.c_str(), n, nSqlMode) == SeveralStatements(text, reading));
    const long final = FinalSemicolon(text, reading);
    Check(NA_nFinalSemicolon(text.c_str(), n, nSqlMode) == final);
    for (long p : {static_cast<long>(data[1]) % (n + 1), n, n / 2})
        Check(NA_nBeforeComment(text.c_str(), n, p, nSqlMode) == BeforeComment(reading, n, p));

    // The clauses behind the ORDER BY, as the parsed-query adapter finds
    // them.
    {
        StandinParsedQuery parsed({.text = text});
        auto* adapter = new CSQLParserInfo(vxfuzz::FuzzError(), &parsed, nullptr, 0);
        REF_AddRef(adapter);
        adapter->SetSqlMode(nSqlMode);
        // Read without the final ';'.
        const std::wstring query = final >= 0 ? text.substr(0, static_cast<size_t>(final)) : text;
        Check(adapter->pszGetRequete() == query);
        const long tail = FirstTail(query, Read(query, mode));
        Check(adapter->nGetTailStart() == (tail > 0 ? tail : -1));
        REF_Release(adapter);
    }

    // The LIMIT the command writes behind the text.
    if ((data[0] & 1) == 0)
        return 0;
    CNACommand* command = new CNACommand(nullptr, connection);
    REF_AddRef(command);
    command->bSetInternalQuery(text.c_str(), static_cast<unsigned long>(-1));
    command->SetLimit(7, -1);
    const std::wstring original = command->pszGetOriginalSQL();
    const wchar_t* formatted = command->pszGetFormatedSQLW(CNACommand::PARAMTYPE_NONE);
    Check(formatted != nullptr);
    const std::wstring result(formatted);
    Check(result.compare(0, original.size(), original) == 0);
    const std::wstring rest = result.substr(original.size());
    // The command holds no query: it reads its own text by the server's
    // default.
    if (rest.empty()) {
        Check(CNACommand::s_bRequeteTerminePar(original.c_str(), L"LIMIT 0") != 0);
    } else {
        const Reading before = Read(original, Mode{false, false});
        Check(rest == (before.bEndsInLineComment ? L"\n LIMIT 7" : L" LIMIT 7"));
        // Behind a text that ends in code or in a line comment, the LIMIT is
        // code: the last one of the result.
        const Reading after = Read(result, Mode{false, false});
        const long at = static_cast<long>(result.size()) - 7;
        if (original.empty() || before.classes.back() == kCode || before.bEndsInLineComment ||
            (before.classes.back() == kComment && before.commentLast.back() >= 0))
            Check(LastLimit(result, after, false) == at);
    }
    command->nRelease();
    return 0;
}
