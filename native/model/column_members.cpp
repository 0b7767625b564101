// The members of an ENUM or a SET column and the number of a member's text.
#include "native/model/column_members.h"

#include <cwctype>
#include <new>

namespace {

// Lowers only the characters of s, so the prefix must be given in lower case; *pnAfter is set to
// the prefix's length only on a match.
bool bStartsNoCase(const std::wstring& s, const wchar_t* pszPrefix, size_t* pnAfter)
{
    size_t i = 0;
    for (; pszPrefix[i] != 0; ++i)
        if (i >= s.size() || std::towlower(static_cast<wint_t>(s[i])) != static_cast<wint_t>(pszPrefix[i]))
            return false;
    *pnAfter = i;
    return true;
}

// A SET holds 64 members at most, an ENUM 65535.
constexpr size_t kMaxSetMembers = 64;
constexpr size_t kMaxEnumMembers = 65535;

}  // namespace

std::shared_ptr<const CNAColumnMembers> CNAColumnMembers::s_pParse(const std::wstring& sType)
{
    auto pMembers = std::shared_ptr<CNAColumnMembers>(new (std::nothrow) CNAColumnMembers);
    if (pMembers == nullptr)
        return nullptr;
    size_t i = 0;
    if (bStartsNoCase(sType, L"set(", &i))
        pMembers->m_bSet = true;
    else if (!bStartsNoCase(sType, L"enum(", &i))
        return nullptr;
    // 'member'[,'member']...) with a quote doubled within a member.
    while (i < sType.size() && sType[i] == L'\'') {
        std::wstring sMember;
        // Two quotes in a row add one quote and stay in the member; a lone quote closes it, and
        // text that ends inside a member fails.
        for (++i;; ++i) {
            if (i >= sType.size())
                return nullptr;
            if (sType[i] == L'\'') {
                if (i + 1 < sType.size() && sType[i + 1] == L'\'') {
                    sMember += L'\'';
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            sMember += sType[i];
        }
        pMembers->m_members.push_back(std::move(sMember));
        if (i < sType.size() && sType[i] == L',')
            ++i;
        else
            break;
    }
    // The list must end at ')' with at least one member, so "enum()" and "set('a'" both give null;
    // text after the ')' is not checked.
    const size_t nMax = pMembers->m_bSet ? kMaxSetMembers : kMaxEnumMembers;
    if (i >= sType.size() || sType[i] != L')' || pMembers->m_members.empty() || pMembers->m_members.size() > nMax)
        return nullptr;
    return pMembers;
}

uint64_t CNAColumnMembers::nNumber(const std::wstring& sText) const
{
    // An ENUM's text must match a member exactly, case included: "y" in ('x','y') gives 2.
    if (!m_bSet) {
        for (size_t n = 0; n < m_members.size(); ++n)
            if (m_members[n] == sText)
                return n + 1;
        return 0;
    }
    // The members a SET holds, in the order of its type, joined by commas.
    uint64_t nBits = 0;
    size_t nStart = 0;
    // An empty text gives 0; each comma-separated part that matches no member is skipped. With
    // ('a','b'), "b,a" gives 3 and "a,c" gives 1.
    while (!sText.empty() && nStart <= sText.size()) {
        size_t nEnd = sText.find(L',', nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sText.size();
        const std::wstring sPart = sText.substr(nStart, nEnd - nStart);
        for (size_t n = 0; n < m_members.size(); ++n)
            if (m_members[n] == sPart) {
                // Parsing keeps a SET at 64 members at most, so the shift stays within 64 bits;
                // with duplicate members, the first one's bit is set.
                nBits |= uint64_t{1} << n;
                break;
            }
        nStart = nEnd + 1;
    }
    return nBits;
}
