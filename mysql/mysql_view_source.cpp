// What a view shows of the table under it, read from the server's form of
// its definition.
#include "mysql/mysql_view_source.h"

#include <cwchar>
#include <new>

namespace {

bool bStartsNoCase(const wchar_t* p, const wchar_t* pEnd, const wchar_t* pszWord)
{
    const size_t nWord = std::wcslen(pszWord);
    return static_cast<size_t>(pEnd - p) >= nWord && wcsncasecmp(p, pszWord, nWord) == 0;
}

// A name between backquotes at p (a doubled backquote inside stands for
// one): its text into *ps, and the position after it; null where p holds
// no such name before pEnd.
const wchar_t* pReadName(const wchar_t* p, const wchar_t* pEnd, std::wstring* ps)
{
    if (p == pEnd || *p != L'`')
        return nullptr;
    ps->clear();
    for (++p; p != pEnd; ++p) {
        if (*p == L'`') {
            if (p + 1 != pEnd && p[1] == L'`') {
                ps->push_back(L'`');
                ++p;
                continue;
            }
            return p + 1;
        }
        ps->push_back(*p);
    }
    return nullptr;
}

// Past the quoted text at p ('...', "..." or `...`, a doubled quote
// inside, and in texts a backslash, escaping the next character); null
// when it does not end before pEnd.
const wchar_t* pPastQuoted(const wchar_t* p, const wchar_t* pEnd)
{
    const wchar_t cQuote = *p;
    for (++p; p != pEnd; ++p) {
        if (*p == L'\\' && cQuote != L'`') {
            if (++p == pEnd)
                return nullptr;
            continue;
        }
        if (*p == cQuote) {
            if (p + 1 != pEnd && p[1] == cQuote) {
                ++p;
                continue;
            }
            return p + 1;
        }
    }
    return nullptr;
}

// The first place from p, outside quotes and parentheses, where bAt holds;
// pEnd where none does, null where the text is not well formed.
template <typename At>
const wchar_t* pFindTopLevel(const wchar_t* p, const wchar_t* pEnd, At bAt)
{
    int nDepth = 0;
    while (p != pEnd) {
        if (*p == L'\'' || *p == L'"' || *p == L'`') {
            if (nDepth == 0 && bAt(p))
                return p;
            p = pPastQuoted(p, pEnd);
            if (p == nullptr)
                return nullptr;
            continue;
        }
        if (*p == L'(') {
            ++nDepth;
        } else if (*p == L')') {
            if (--nDepth < 0)
                return nullptr;
        } else if (nDepth == 0 && bAt(p)) {
            return p;
        }
        ++p;
    }
    return nDepth == 0 ? pEnd : nullptr;
}

// Names joined by dots that make the whole text [p, pEnd): `a`, `a`.`b`,
// `a`.`b`.`c`.
bool bReadDottedNames(const wchar_t* p, const wchar_t* pEnd, std::vector<std::wstring>* pNames)
{
    pNames->clear();
    for (;;) {
        std::wstring sName;
        p = pReadName(p, pEnd, &sName);
        if (p == nullptr || pNames->size() == 3)
            return false;
        pNames->push_back(sName);
        if (p == pEnd)
            return true;
        if (*p != L'.')
            return false;
        ++p;
    }
}

bool bRead(const wchar_t* pszDefinition, stMySQLViewSource* pSource)
{
    const wchar_t* p = pszDefinition;
    const wchar_t* const pEnd = p + std::wcslen(p);
    if (!bStartsNoCase(p, pEnd, L"select ") || bStartsNoCase(p, pEnd, L"select distinct "))
        return false;
    p += 7;
    // The select list, to the FROM.
    struct stITEM
    {
        std::wstring sName;
        std::vector<std::wstring> expression;  // the dotted names, empty for another expression
    };
    std::vector<stITEM> items;
    for (;;) {
        const wchar_t* pItemEnd = pFindTopLevel(
            p, pEnd, [pEnd](const wchar_t* q) { return *q == L',' || bStartsNoCase(q, pEnd, L" from "); });
        if (pItemEnd == nullptr || pItemEnd == pEnd)
            return false;
        // "<expression> AS `name`", the name ending the item.
        std::wstring sName;
        const wchar_t* pAs = pFindTopLevel(p, pItemEnd, [&](const wchar_t* q) {
            return bStartsNoCase(q, pItemEnd, L" AS `") && pReadName(q + 4, pItemEnd, &sName) == pItemEnd;
        });
        if (pAs == nullptr || pAs == pItemEnd || pAs == p)
            return false;
        stITEM stItem{sName, {}};
        if (!bReadDottedNames(p, pAs, &stItem.expression))
            stItem.expression.clear();
        items.push_back(std::move(stItem));
        p = pItemEnd;
        if (*p == L',') {
            ++p;
            continue;
        }
        p += 6;
        break;
    }
    // The one table, its alias, and nothing but a WHERE after them.
    const wchar_t* pTableEnd = pFindTopLevel(p, pEnd, [](const wchar_t* q) { return *q == L' '; });
    if (pTableEnd == nullptr)
        return false;
    std::vector<std::wstring> table;
    if (!bReadDottedNames(p, pTableEnd, &table) || table.size() > 2)
        return false;
    p = pTableEnd;
    std::wstring sAlias;
    if (bStartsNoCase(p, pEnd, L" AS `"))
        p += 3;
    if (bStartsNoCase(p, pEnd, L" `")) {
        p = pReadName(p + 1, pEnd, &sAlias);
        if (p == nullptr)
            return false;
    }
    if (p != pEnd && !bStartsNoCase(p, pEnd, L" where "))
        return false;
    stMySQLViewSource source;
    source.sSchema = table.size() == 2 ? table[0] : std::wstring();
    source.sTable = table.back();
    for (const stITEM& stItem : items) {
        std::wstring sColumn;
        const std::vector<std::wstring>& names = stItem.expression;
        // A column of the table, named by the table (or its alias, or its
        // database and name) as the definition names it.
        if (names.size() == 1 ||
            (names.size() == 2 && names[0] == (sAlias.empty() ? source.sTable : sAlias)) ||
            (names.size() == 3 && sAlias.empty() && names[0] == source.sSchema && names[1] == source.sTable))
            sColumn = names.back();
        else if (!names.empty())
            return false;
        source.columns.push_back({stItem.sName, sColumn});
    }
    *pSource = std::move(source);
    return true;
}

}  // namespace

bool bReadMySQLViewSource(const wchar_t* pszDefinition, stMySQLViewSource* pSource)
{
    if (pszDefinition == nullptr || pSource == nullptr)
        return false;
    try {
        return bRead(pszDefinition, pSource);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
