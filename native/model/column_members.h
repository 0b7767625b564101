#pragma once

// The members of an ENUM or a SET column, read from the type the server
// gives the column ("enum('x','y')", "set('a','b')"), and the number the
// server orders a member's text by: an ENUM's member by its place (1 on;
// 0 for the error value, a text of no member), a SET's text by the bits
// of the members it holds. The rows of a result held in memory carry the
// members' text only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNAColumnMembers
{
public:
    // Null for a type that is no ENUM or SET, or one that does not read.
    static std::shared_ptr<const CNAColumnMembers> s_pParse(const std::wstring& sType);

    uint64_t nNumber(const std::wstring& sText) const;
    bool bSet() const { return m_bSet; }
    const std::vector<std::wstring>& Members() const { return m_members; }

private:
    bool m_bSet = false;
    std::vector<std::wstring> m_members;
};
