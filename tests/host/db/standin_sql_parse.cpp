#include "tests/host/db/standin_sql_parse.h"

#include <cwctype>
#include <memory>
#include <stdexcept>
#include <vector>

#include "native/model/host_info_rubrique.h"

using namespace vxstandin;

namespace {

// The operator codes numbered here (the driver compares them with none of
// its own).
constexpr int kPlus = 1;
constexpr int kTimes = 3;
constexpr int kAnd = 200;
constexpr int kOr = 201;
constexpr int kFunction = 202;
constexpr int kIsNull = 203;     // x IS NULL, its right operand the NULL
constexpr int kIsNotNull = 204;
constexpr int kVariable = 205;   // @name, written as it stands
constexpr int kAssign = 206;     // @name := value
// The host's codes of the functions the driver knows.
constexpr int kCount = 27;
constexpr int kMax = 28;
constexpr int kMin = 29;
constexpr int kSum = 30;
constexpr int kAvg = 31;
constexpr int kUpper = 45;
constexpr int kLower = 46;
// The host engine's item types of a computed item: 8-byte integer, Unicode
// text.
constexpr int kQFInteger = 25;
constexpr int kQFUnicode = 39;
// The versions of versioned comments read as comments, not code.
constexpr long kVersionNoServerReaches = 200000;

// start and stop are the indexes of a token's first and last character. The End token is given
// start n and stop n - 1, so it covers no character of the text.
struct Token
{
    enum Kind
    {
        Word,
        Number,
        String,
        Quoted,
        Parameter,  // ":name", its text the name
        Variable,   // "@name", its text as written
        Symbol,
        End
    } kind;
    std::wstring text;
    long start;
    long stop;
};

// Compares case-insensitively through towupper and is equal only when both strings end together:
// "select" matches L"SELECT", but "selectx" does not.
bool bSame(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// The end of a comment that starts at i (as the server reads them: /* */,
// "--" before a blank or control character, '#', both to the line's end);
// the markers of a versioned comment, whose content is read; i when none.
long nCommentEnd(const std::wstring& text, long i, bool* pbVersioned)
{
    const long n = static_cast<long>(text.size());
    // Past the end this returns L'\0', so lookahead such as at(i + 3) never reads outside the
    // text.
    const auto at = [&](long k) { return k < n ? text[static_cast<size_t>(k)] : L'\0'; };
    if (*pbVersioned && at(i) == L'*' && at(i + 1) == L'/') {
        *pbVersioned = false;
        return i + 2;
    }
    if (at(i) == L'/' && at(i + 1) == L'*') {
        if (at(i + 2) == L'!' || (at(i + 2) == L'M' && at(i + 3) == L'!')) {
            long k = i + (at(i + 2) == L'!' ? 3 : 4);
            long nDigits = 0;
            long nVersion = 0;
            while (nDigits < 6 && std::iswdigit(static_cast<wint_t>(at(k + nDigits))))
                nVersion = nVersion * 10 + (at(k + nDigits++) - L'0');
            // A version no server of the tests reaches: a comment.
            if (nDigits == 6 && nVersion >= kVersionNoServerReaches) {
                const size_t nClose = text.find(L"*/", static_cast<size_t>(k));
                return nClose == std::wstring::npos ? n : static_cast<long>(nClose) + 2;
            }
            if (nDigits >= 5)
                k += nDigits;
            *pbVersioned = true;
            return k;
        }
        // A plain block comment; when it is never closed it runs to the end of the text.
        const size_t nClose = text.find(L"*/", static_cast<size_t>(i + 2));
        return nClose == std::wstring::npos ? n : static_cast<long>(nClose) + 2;
    }
    // "--" starts a comment only when a blank or control character follows it or the text ends
    // there, so in "a --1" the dashes are two symbols. The returned end lies past the newline.
    if ((at(i) == L'-' && at(i + 1) == L'-' && (i + 2 >= n || at(i + 2) <= L' ')) || at(i) == L'#') {
        const size_t nLine = text.find(L'\n', static_cast<size_t>(i));
        return nLine == std::wstring::npos ? n : static_cast<long>(nLine) + 1;
    }
    // Returning i itself tells Tokens that no comment starts here.
    return i;
}

std::vector<Token> Tokens(const std::wstring& text)
{
    std::vector<Token> tokens;
    const long n = static_cast<long>(text.size());
    bool bVersioned = false;
    for (long i = 0; i < n;) {
        const wchar_t c = text[static_cast<size_t>(i)];
        const long start = i;
        if (std::iswspace(static_cast<wint_t>(c))) {
            ++i;
            continue;
        }
        if (const long nEnd = nCommentEnd(text, i, &bVersioned); nEnd > i) {
            i = nEnd;
            continue;
        }
        if (std::iswalpha(static_cast<wint_t>(c)) || c == L'_') {
            while (i < n && (std::iswalnum(static_cast<wint_t>(text[static_cast<size_t>(i)])) ||
                             text[static_cast<size_t>(i)] == L'_'))
                ++i;
            tokens.push_back({Token::Word, text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)),
                              start, i - 1});
        } else if (std::iswdigit(static_cast<wint_t>(c))) {
            while (i < n && (std::iswdigit(static_cast<wint_t>(text[static_cast<size_t>(i)])) ||
                             text[static_cast<size_t>(i)] == L'.'))
                ++i;
            tokens.push_back({Token::Number, text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)),
                              start, i - 1});
        } else if (c == L':' && i + 1 < n && (std::iswalpha(static_cast<wint_t>(text[static_cast<size_t>(i + 1)])) ||
                                             text[static_cast<size_t>(i + 1)] == L'_')) {
            ++i;
            while (i < n && (std::iswalnum(static_cast<wint_t>(text[static_cast<size_t>(i)])) ||
                             text[static_cast<size_t>(i)] == L'_'))
                ++i;
            tokens.push_back({Token::Parameter,
                              text.substr(static_cast<size_t>(start + 1), static_cast<size_t>(i - start - 1)), start,
                              i - 1});
        } else if (c == L'@' && i + 1 < n && (std::iswalnum(static_cast<wint_t>(text[static_cast<size_t>(i + 1)])) ||
                                             text[static_cast<size_t>(i + 1)] == L'_')) {
            ++i;
            while (i < n && (std::iswalnum(static_cast<wint_t>(text[static_cast<size_t>(i)])) ||
                             text[static_cast<size_t>(i)] == L'_'))
                ++i;
            tokens.push_back({Token::Variable, text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)),
                              start, i - 1});
        } else if (c == L'\'' || c == L'`' || c == L'"') {
            // A doubled quote stands for one; double quotes hold a name (an
            // alias), as under ANSI_QUOTES.
            std::wstring inside;
            ++i;
            // The loop goes on past a quote that is doubled: 'it''s' appends "it", then one quote
            // for the pair (skipping two characters), then "s", and stops at the single closing
            // quote.
            while (i < n && (text[static_cast<size_t>(i)] != c ||
                             (i + 1 < n && text[static_cast<size_t>(i + 1)] == c))) {
                inside += text[static_cast<size_t>(i)];
                i += text[static_cast<size_t>(i)] == c ? 2 : 1;
            }
            // The text ended before the closing quote.
            if (i >= n)
                throw std::invalid_argument("unterminated quote");
            ++i;
            // Only single quotes make a String literal. Backquotes and double quotes make a Quoted
            // name, with doubled quotes undone the same way.
            tokens.push_back({c == L'\'' ? Token::String : Token::Quoted, inside, start, i - 1});
        } else {
            // A listed pair becomes one symbol; any other character becomes a symbol of its own,
            // so "<=" is one token and "< =" is two.
            static const wchar_t* const kTwo[] = {L"<>", L"<=", L">=", L"!=", L":="};
            std::wstring symbol(1, c);
            for (const wchar_t* psz : kTwo)
                if (i + 1 < n && text[static_cast<size_t>(i)] == psz[0] && text[static_cast<size_t>(i + 1)] == psz[1])
                    symbol = psz;
            i += static_cast<long>(symbol.size());
            tokens.push_back({Token::Symbol, symbol, start, i - 1});
        }
    }
    // The End token is always last, which lets Peek and Next clamp to it instead of running past
    // the vector.
    tokens.push_back({Token::End, L"", n, n - 1});
    return tokens;
}

class Parser
{
public:
    Parser(const std::wstring& text, const SqlCatalog& catalog, const std::vector<SqlParameter>& parameters)
        : m_text(text), m_catalog(catalog), m_parameters(parameters), m_tokens(Tokens(text))
    {
    }

    ParsedQuerySpec Parse();

private:
    // Looking past the end yields the End token, however far ahead.
    const Token& Peek(size_t ahead = 0) const { return m_tokens[std::min(m_at + ahead, m_tokens.size() - 1)]; }
    bool bKeyword(const wchar_t* psz, size_t ahead = 0) const
    {
        return Peek(ahead).kind == Token::Word && bSame(Peek(ahead).text, psz);
    }
    bool bSymbol(const wchar_t* psz) const { return Peek().kind == Token::Symbol && Peek().text == psz; }
    // Next never moves past End: at End it returns End again and leaves m_at where it is.
    const Token& Next() { return m_tokens[m_at < m_tokens.size() - 1 ? m_at++ : m_at]; }
    // Accepts the word case-insensitively or the symbol exactly, then consumes it.
    void Expect(const wchar_t* psz)
    {
        if (!(bKeyword(psz) || bSymbol(psz)))
            throw std::invalid_argument("unexpected text");
        Next();
    }
    // The clause keywords that end an expression or a list.
    bool bClauseEnd() const
    {
        for (const wchar_t* psz : {L"FROM", L"WHERE", L"GROUP", L"HAVING", L"ORDER", L"LIMIT", L"JOIN", L"INNER",
                                   L"LEFT", L"ON", L"AS", L"ASC", L"DESC", L"COLLATE"})
            if (bKeyword(psz))
                return true;
        if (bTail() || bKeyword(L"WINDOW"))
            return true;
        return Peek().kind == Token::End || bSymbol(L",") || bSymbol(L")") || bSymbol(L";");
    }
    // The last character of the token just consumed; it is valid only after at least one Next.
    long nPreviousStop() const { return m_tokens[m_at - 1].stop; }
    // From an opening parenthesis to the one that closes it.
    void SkipParentheses()
    {
        // Expected to start on '(': "(a (b) c)" is consumed through its matching ')'. Reaching End
        // with a parenthesis still open throws.
        int nDepth = 0;
        do {
            if (bSymbol(L"("))
                ++nDepth;
            else if (bSymbol(L")"))
                --nDepth;
            else if (Peek().kind == Token::End)
                throw std::invalid_argument("unclosed parenthesis");
            Next();
        } while (nDepth > 0);
    }
    // A clause that follows the ORDER BY list, or a set operation and the
    // queries behind it: the parse places none of it.
    bool bTail() const
    {
        for (const wchar_t* psz : {L"LIMIT", L"OFFSET", L"FETCH", L"FOR", L"LOCK", L"INTO", L"PROCEDURE", L"UNION",
                                   L"INTERSECT", L"EXCEPT"})
            if (bKeyword(psz))
                return true;
        return false;
    }

    // The clauses from a tail keyword on, up to a parenthesis they do not
    // open or a ';' outside parentheses.
    void SkipTail()
    {
        // A ')' at depth 0 stops the skip, so the closing parenthesis of an enclosing "(SELECT
        // ...)" is left for Parse's Expect.
        if (!bTail())
            return;
        int nDepth = 0;
        while (Peek().kind != Token::End) {
            if (bSymbol(L"(")) {
                ++nDepth;
            } else if (bSymbol(L")")) {
                if (nDepth == 0)
                    return;
                --nDepth;
            } else if (nDepth == 0 && bSymbol(L";")) {
                return;
            }
            Next();
        }
    }

    // An assignment to a variable (right to left), else Or.
    ExpressionSpec Expression();
    ExpressionSpec Or();
    ExpressionSpec And();
    ExpressionSpec Comparison();
    ExpressionSpec Sum();
    ExpressionSpec Product();
    ExpressionSpec Primary();
    static ExpressionSpec Binary(int eOperator, ExpressionSpec left, ExpressionSpec right)
    {
        // The node spans from its left operand's start to its right operand's stop: for "a+b" at 7
        // to 9 it gets 7 to 9.
        ExpressionSpec node{.eOperator = eOperator, .position = {left.position.nStart, right.position.nStop}};
        node.operands.push_back(std::move(left));
        node.operands.push_back(std::move(right));
        return node;
    }

    // The FROM table a qualifier names (its alias or its name), or the
    // first that has the item; null when none does.
    const FromSpec* pFrom(const std::wstring& qualifier, const std::wstring& item) const;
    // Whether the table is a common table the WITH before the SELECT names.
    bool bCommon(const std::wstring& table) const;
    void Describe(ExpressionSpec& node) const;

    const std::wstring& m_text;
    const SqlCatalog& m_catalog;
    const std::vector<SqlParameter>& m_parameters;
    std::vector<Token> m_tokens;
    size_t m_at = 0;
    ParsedQuerySpec m_spec;
    std::vector<std::wstring> m_common;
};

ExpressionSpec Parser::Expression()
{
    ExpressionSpec left = Or();
    if (!bSymbol(L":="))
        return left;
    Next();
    // Recursing on the right makes "@a := @b := 1" nest as @a := (@b := 1).
    return Binary(kAssign, std::move(left), Expression());
}

ExpressionSpec Parser::Or()
{
    ExpressionSpec left = And();
    // Chains to the left: "a OR b OR c" becomes ((a OR b) OR c).
    while (bKeyword(L"OR")) {
        Next();
        left = Binary(kOr, std::move(left), And());
    }
    return left;
}

ExpressionSpec Parser::And()
{
    ExpressionSpec left = Comparison();
    while (bKeyword(L"AND")) {
        Next();
        left = Binary(kAnd, std::move(left), Comparison());
    }
    return left;
}

ExpressionSpec Parser::Comparison()
{
    // At most one comparison operator is taken; a second one in a row stays unread for the caller.
    ExpressionSpec left = Sum();
    static const struct
    {
        const wchar_t* psz;
        int eOperator;
    } kComparisons[] = {{L"=", OPEXP_EQUAL},          {L"<>", OPEXP_DIFFERENT}, {L"!=", OPEXP_DIFFERENT},
                        {L"<", OPEXP_INFERIOR},        {L"<=", OPEXP_INFERIOR_EQUAL}, {L">", OPEXP_SUPERIOR},
                        {L">=", OPEXP_SUPERIOR_EQUAL}};
    // Tokens has already joined two-character operators, so "<=" matches only its own entry and
    // never "<".
    for (const auto& comparison : kComparisons) {
        if (bSymbol(comparison.psz)) {
            Next();
            return Binary(comparison.eOperator, std::move(left), Sum());
        }
    }
    if (bKeyword(L"LIKE")) {
        Next();
        return Binary(OPEXP_LIKE, std::move(left), Sum());
    }
    if (bKeyword(L"IS")) {
        Next();
        const bool bNot = bKeyword(L"NOT");
        if (bNot)
            Next();
        // The right operand is an OPEXP_NULL node placed at the NULL keyword, so the node's span
        // ends there; Expect throws when NULL does not follow.
        ExpressionSpec null;
        null.eOperator = OPEXP_NULL;
        null.position = {Peek().start, Peek().stop};
        Expect(L"NULL");
        return Binary(bNot ? kIsNotNull : kIsNull, std::move(left), std::move(null));
    }
    return left;
}

ExpressionSpec Parser::Sum()
{
    ExpressionSpec left = Product();
    while (bSymbol(L"+") || bSymbol(L"-")) {
        Next();
        left = Binary(kPlus, std::move(left), Product());
    }
    return left;
}

ExpressionSpec Parser::Product()
{
    ExpressionSpec left = Primary();
    while (bSymbol(L"*") || bSymbol(L"/")) {
        Next();
        left = Binary(kTimes, std::move(left), Primary());
    }
    return left;
}

ExpressionSpec Parser::Primary()
{
    // The token is consumed first, and its kind then picks the node.
    const Token token = Next();
    if (token.kind == Token::Number) {
        auto value = std::make_shared<CAny>();
        value->SetI8(std::stoll(token.text));
        return {.eOperator = OPEXP_LITERAL, .position = {token.start, token.stop}, .value = value};
    }
    if (token.kind == Token::Parameter) {
        // The value bound to the name stands at the placeholder's place, as
        // a literal: what the driver writes of the text is the value.
        for (const SqlParameter& parameter : m_parameters)
            if (bSame(parameter.name, token.text.c_str()) && parameter.value != nullptr)
                return {.eOperator = OPEXP_LITERAL, .position = {token.start, token.stop}, .value = parameter.value};
        throw std::invalid_argument("a parameter without a value");
    }
    if (token.kind == Token::Variable)
        return {.eOperator = kVariable, .position = {token.start, token.stop}};
    if (token.kind == Token::String) {
        // A text literal: its characters between the quotes.
        auto value = std::make_shared<CAny>();
        // The string is stored as a wide-text value.
        value->__SetType(ZLTYPE_PSTRW, 0);
        (void)value->Objet().SetValue(token.text.c_str());
        return {.eOperator = OPEXP_LITERAL, .position = {token.start, token.stop}, .value = value};
    }
    if (token.kind == Token::Symbol && token.text == L"(") {
        ExpressionSpec inner = Expression();
        // COLLATE and its collation name, two tokens, are skipped and not kept in the tree.
        if (bKeyword(L"COLLATE")) {
            Next();
            Next();
        }
        Expect(L")");
        // The parentheses are the node's: a function of one operand.
        ExpressionSpec node{.eOperator = kFunction, .position = {token.start, nPreviousStop()}};
        node.operands.push_back(std::move(inner));
        return node;
    }
    if (token.kind == Token::Symbol && token.text == L"*")
        return {.eOperator = OPEXP_LITERAL, .position = {token.start, token.stop}};
    // Anything else, such as ',' or ')', cannot start an operand.
    if (token.kind != Token::Word && token.kind != Token::Quoted)
        throw std::invalid_argument("unexpected text");
    if (token.kind == Token::Word && bSymbol(L"(")) {
        static const struct
        {
            const wchar_t* psz;
            int eOperator;
        } kFunctions[] = {{L"COUNT", kCount}, {L"MAX", kMax},     {L"MIN", kMin},    {L"SUM", kSum},
                          {L"AVG", kAvg},     {L"UPPER", kUpper}, {L"LOWER", kLower}};
        // Names are matched case-insensitively, and an unknown name stays kFunction. Each function
        // spec starts with no position, which is set after the closing parenthesis.
        int eOperator = kFunction;
        for (const auto& function : kFunctions)
            if (bSame(token.text, function.psz))
                eOperator = function.eOperator;
        Next();
        ExpressionSpec node{.eOperator = eOperator};
        // Arguments are read until ')', and a ',' between them is consumed. When the list is never
        // closed, Expression reaches End and Primary throws.
        while (!bSymbol(L")")) {
            // A '*' argument is consumed and pushed as a default-constructed spec, not parsed.
            node.operands.push_back(bSymbol(L"*") ? (Next(), ExpressionSpec{}) : Expression());
            if (bSymbol(L","))
                Next();
        }
        Next();
        // A window function: OVER a window's name, or its definition.
        if (bKeyword(L"OVER")) {
            Next();
            if (bSymbol(L"("))
                SkipParentheses();
            else
                Next();
        }
        node.position = {token.start, nPreviousStop()};
        // COUNT(*) has no operand of its own.
        if (!node.operands.empty() && node.operands[0].eOperator == OPEXP_ITEM && node.operands[0].item.empty())
            node.operands.clear();
        return node;
    }
    // A column, from a word or a quoted name; "t.c" splits into table t and item c, and the span
    // covers both.
    ExpressionSpec column{.eOperator = OPEXP_ITEM, .item = token.text, .position = {token.start, token.stop}};
    if (bSymbol(L".")) {
        Next();
        const Token item = Next();
        column.table = token.text;
        column.item = item.text;
        column.position.nStop = item.stop;
    }
    return column;
}

bool Parser::bCommon(const std::wstring& table) const
{
    // Matches the common table names case-insensitively.
    for (const std::wstring& name : m_common)
        if (bSame(name, table.c_str()))
            return true;
    return false;
}

const FromSpec* Parser::pFrom(const std::wstring& qualifier, const std::wstring& item) const
{
    // With a qualifier, a table matches by its alias or its name. Without one, it is the first
    // table that is not a common table and whose catalog entry has the item. For FROM a, cte and
    // an unqualified x that a lacks, the second loop picks cte.
    for (const FromSpec& from : m_spec.from) {
        if (!qualifier.empty() ? bSame(from.alias, qualifier.c_str()) || bSame(from.name, qualifier.c_str())
                               : !bCommon(from.name) && m_catalog.item(from.name, item) != nullptr)
            return &from;
    }
    // A common table's columns are known to no catalog: a name no other
    // table has is taken for its own.
    for (const FromSpec& from : m_spec.from)
        if (qualifier.empty() && bCommon(from.name))
            return &from;
    return nullptr;
}

void Parser::Describe(ExpressionSpec& node) const
{
    // Only column nodes get a description, and only from a resolved table that is not a common
    // table; other nodes keep the description they had. Operands are described recursively.
    if (node.eOperator == OPEXP_ITEM) {
        const FromSpec* pTable = pFrom(node.table, node.item);
        if (pTable != nullptr && !bCommon(pTable->name))
            node.description = m_catalog.item(pTable->name, node.item);
    }
    for (ExpressionSpec& operand : node.operands)
        Describe(operand);
}

ParsedQuerySpec Parser::Parse()
{
    // The full text is kept, so positions and skipped clauses can be read back from it.
    m_spec.text = m_text;
    // Common tables before the SELECT stay text: the parse places the main
    // query only.
    if (bKeyword(L"WITH")) {
        Next();
        if (bKeyword(L"RECURSIVE"))
            Next();
        // Each WITH entry is a name, an optional column list, AS and a parenthesised body. The
        // body is skipped, and only the name is kept in m_common.
        do {
            if (bSymbol(L","))
                Next();
            m_common.push_back(Next().text);
            if (bSymbol(L"("))
                SkipParentheses();
            Expect(L"AS");
            SkipParentheses();
        } while (bSymbol(L","));
    }
    // A query in parentheses: the one inside.
    size_t nParentheses = 0;
    // Each opening parenthesis before SELECT is counted here and matched by an Expect(")") after
    // the query.
    while (bSymbol(L"(")) {
        Next();
        ++nParentheses;
    }
    Expect(L"SELECT");
    if (bKeyword(L"DISTINCT"))
        Next();
    // The select list: its items as trees, resolved once FROM is read.
    struct Output
    {
        ExpressionSpec tree;
        std::wstring alias;
        int bAs = 0;
    };
    std::vector<Output> outputs;
    do {
        // The first item is read directly; each later one first consumes the ',' that looped here.
        if (!outputs.empty())
            Next();
        Output output{Expression()};
        if (bKeyword(L"AS")) {
            Next();
            output.bAs = 1;
        }
        // A word that is not a clause keyword, or a quoted name, is an alias, with or without AS:
        // "a b" gets alias b, while in "a FROM" FROM is left unread.
        if ((Peek().kind == Token::Word && !bClauseEnd()) || Peek().kind == Token::Quoted)
            output.alias = Next().text;
        outputs.push_back(std::move(output));
    } while (bSymbol(L","));

    // Variables the row goes into, before the FROM.
    if (bKeyword(L"INTO")) {
        // The INTO targets are skipped; reaching End instead of FROM makes the next Expect throw.
        while (Peek().kind != Token::End && !bKeyword(L"FROM"))
            Next();
    }
    Expect(L"FROM");
    do {
        if (bSymbol(L","))
            Next();
        // INNER or LEFT, then JOIN, are optional before each table after the first.
        if (bKeyword(L"INNER") || bKeyword(L"LEFT"))
            Next();
        if (bKeyword(L"JOIN"))
            Next();
        // The table name is taken from whatever token comes next.
        const Token name = Next();
        FromSpec from{.name = name.text, .position = {name.start, name.stop}};
        if (bKeyword(L"AS")) {
            Next();
            from.bAs = 1;
        }
        if (Peek().kind == Token::Word && !bClauseEnd() && !bKeyword(L"ON")) {
            from.alias = Next().text;
            // The table's span is extended to the alias's last character.
            from.position.nStop = nPreviousStop();
        }
        // The alias defaults to the name, so qualified references can match either one.
        if (from.alias.empty())
            from.alias = from.name;
        // The host's catalog knows no common table.
        from.description = bCommon(from.name) ? nullptr : m_catalog.table(from.name);
        from.physicalName = from.name;
        m_spec.from.push_back(from);
        if (bKeyword(L"ON")) {
            Next();
            // The join condition is read with Or, so it holds no assignment, and Describe is not
            // run on it.
            ExpressionSpec condition = Or();
            m_spec.joins.push_back({.position = condition.position, .condition = condition});
        }
    } while (bSymbol(L",") || bKeyword(L"JOIN") || bKeyword(L"INNER") || bKeyword(L"LEFT"));

    // The select items are resolved only now, so pFrom can see every table in the FROM list.
    for (size_t i = 0; i < outputs.size(); ++i) {
        Output& output = outputs[i];
        Describe(output.tree);
        // The text written for the item: "COUNT(x)" at 7 to 14 becomes m_text.substr(7, 8).
        const std::wstring written =
            m_text.substr(static_cast<size_t>(output.tree.position.nStart),
                          static_cast<size_t>(output.tree.position.nStop - output.tree.position.nStart + 1));
        ItemSpec item{.alias = output.alias, .text = written, .bAs = output.bAs, .position = output.tree.position};
        if (output.tree.eOperator == OPEXP_ITEM) {
            const FromSpec* pTable = pFrom(output.tree.table, output.tree.item);
            item.item = output.tree.item;
            // When no table resolves, the qualifier as written stands for both the table and its
            // alias.
            item.table = pTable != nullptr ? pTable->name : output.tree.table;
            item.tableAlias = pTable != nullptr ? pTable->alias : output.tree.table;
            item.description = output.tree.description;
        } else {
            const int eRoot = output.tree.eOperator;
            // UPPER and LOWER give text items of size 80; every other computed item is an integer
            // of size 8. Roots from kCount to kAvg are aggregates, and all other roots are
            // expressions.
            const bool bText = eRoot == kLower || eRoot == kUpper;
            item.name = !output.alias.empty() ? output.alias : written;
            item.eKind =
                eRoot >= kCount && eRoot <= kAvg ? IInfoRubrique::KIND_AGGREGATE : IInfoRubrique::KIND_EXPRESSION;
            item.bIsItem = 0;
            item.expression = output.tree;
            item.eQFType = bText ? kQFUnicode : kQFInteger;
            item.nSize = bText ? 80 : 8;
            item.dwCalculValue = 1;
        }
        m_spec.items.push_back(item);
    }

    if (bKeyword(L"WHERE")) {
        // whereStart is the WHERE keyword's first character, and whereEnd is the condition's last.
        m_spec.whereStart = Next().start;
        m_spec.where = Or();
        Describe(*m_spec.where);
        m_spec.whereEnd = m_spec.where->position.nStop;
    }
    if (bKeyword(L"GROUP")) {
        Next();
        Expect(L"BY");
        do {
            if (bSymbol(L","))
                Next();
            // Each element is read with Primary, so it is a single column, literal, call or
            // parenthesised expression, not a sum.
            ExpressionSpec column = Primary();
            const FromSpec* pTable = pFrom(column.table, column.item);
            m_spec.groupBy.push_back({.alias = column.table,
                                      .bAvecTable = column.table.empty() ? 0 : 1,
                                      .table = pTable != nullptr ? pTable->name : column.table,
                                      .item = column.item,
                                      .position = column.position,
                                      .file = pTable != nullptr ? pTable->name : column.table,
                                      .itemAlias = column.item});
        } while (bSymbol(L","));
        // The last character of the last element.
        m_spec.groupByEnd = nPreviousStop();
    }
    if (bKeyword(L"HAVING")) {
        m_spec.havingStart = Next().start;
        m_spec.having = Or();
        Describe(*m_spec.having);
        m_spec.havingEnd = m_spec.having->position.nStop;
    }
    // A WINDOW clause stays text only.
    if (bKeyword(L"WINDOW")) {
        Next();
        // The window definitions are skipped up to ORDER or a tail keyword, with their parentheses
        // skipped whole.
        while (Peek().kind != Token::End && !bKeyword(L"ORDER") && !bTail()) {
            if (bSymbol(L"("))
                SkipParentheses();
            else
                Next();
        }
    }
    if (bKeyword(L"ORDER")) {
        // orderByStart is the ORDER keyword's first character.
        m_spec.orderByStart = Next().start;
        Expect(L"BY");
        do {
            if (bSymbol(L","))
                Next();
            const size_t nFirst = m_at;
            ExpressionSpec element = Or();
            OrderSpec order{.position = element.position};
            // An output item by its name, its alias or its place.
            if (element.eOperator == OPEXP_LITERAL && m_tokens[nFirst].kind == Token::Number) {
                order.nIndex = std::stoi(m_tokens[nFirst].text) - 1;
            } else if (element.eOperator == OPEXP_ITEM) {
                // The scan stops once nIndex is no longer negative, so the earliest match is kept.
                // An unqualified name matches an item's alias, or a plain column's name when no
                // qualifier or a matching table alias is given.
                for (size_t i = 0; i < m_spec.items.size() && order.nIndex < 0; ++i) {
                    const ItemSpec& item = m_spec.items[i];
                    const bool bAlias =
                        !item.alias.empty() && element.table.empty() && bSame(item.alias, element.item.c_str());
                    const bool bColumn = item.eKind == IInfoRubrique::KIND_ITEM &&
                                         bSame(item.item, element.item.c_str()) &&
                                         (element.table.empty() || bSame(item.tableAlias, element.table.c_str()));
                    if (bAlias || bColumn)
                        order.nIndex = static_cast<int>(i);
                }
            }
            // The collation name after COLLATE is skipped with it.
            if (bKeyword(L"COLLATE")) {
                Next();
                Next();
            }
            // Only DESC sets the direction to 1; an ASC is consumed and leaves the direction as it
            // was.
            if (bKeyword(L"DESC"))
                order.nDirection = 1;
            if (bKeyword(L"ASC") || bKeyword(L"DESC"))
                Next();
            m_spec.orderBy.push_back(order);
        } while (bSymbol(L","));
    }
    SkipTail();
    // Each wrapping parenthesis is closed, and a tail after it is skipped, as in "(SELECT a FROM
    // t) LIMIT 1".
    for (; nParentheses > 0; --nParentheses) {
        Expect(L")");
        SkipTail();
    }
    // A final ';' ends the one statement.
    if (bSymbol(L";"))
        Next();
    // Any tokens left throw, so a second statement after the ';' is refused.
    if (Peek().kind != Token::End)
        throw std::invalid_argument("unexpected text at the end");
    // The index of the text's last character.
    m_spec.end = static_cast<long>(m_text.size()) - 1;
    return m_spec;
}

}  // namespace

ParsedQuerySpec vxstandin::ParseSelect(const std::wstring& text, const SqlCatalog& catalog,
                                       const std::vector<SqlParameter>& parameters)
{
    // A new Parser for each call, so no state is carried from one text to the next.
    return Parser(text, catalog, parameters).Parse();
}

std::vector<SQLPosition> vxstandin::ParameterPlaces(const std::wstring& text)
{
    // The text is only tokenised, so an unterminated quote throws here too. Each place runs from
    // the colon to the name's last character: "a = :p" gives 4 to 5.
    std::vector<SQLPosition> places;
    for (const Token& token : Tokens(text))
        if (token.kind == Token::Parameter)
            places.push_back({token.start, token.stop});
    return places;
}
