#pragma once

// A column's value as the server holds it, ready to be written into a
// condition: made from the value the server sent for the row as read (kept
// with the row, server_values.h) and the column's form, it compares the
// column exactly with that value, whatever the host's item made of it.
//
// Its pieces are SQL text in characters the command carries as they are:
// digits, quoted date texts, hexadecimal literals and the form's own
// expressions. A condition leaf that holds one writes
//   [compared] op value [AND exact side = exact value] [AND column >= low]
//   [AND column <= high]
// (the exact part only where equality must hold byte for byte, the bounds
// only around an instant compared through its companion). A long value
// compared byte for byte is written as its length and digest instead:
//   (LENGTH(bytes) = n AND SHA2(bytes, 256) = 'digest')
//
// Counted through CInterf, plainly, under the driver-wide lock.
#include <cstdint>
#include <string>

#include "native/model/interf.h"

class CNAColumn;
class CNARecordValue;

class CNAServerLiteral : public CInterf
{
public:
    // The literal of the column's value that the row keeps; null when the
    // row keeps none that still names the column (no value kept, the
    // guard no longer matching the row's buffer, a form the record does not
    // have). *pbInexact is set when a value is kept but cannot name the
    // column: it was read without its companion, or the record has no form
    // to write it and the column's item holds less of it than the server
    // (CNAColumn::bItemMayHoldLessExactly).
    static CNAServerLiteral* pclMake(const CNAColumn* pclColumn, const CNARecordValue* pclRow, bool* pbInexact);
    // Whether the column names a value in the row: its item holds one, or
    // the row keeps the server's value of it where the item reads NULL
    // (NULL written into a column that takes none, read back).
    static bool s_bNamesValue(CNAColumn* pclColumn, const CNARecordValue* pclRow);
    // Whether the row keeps the column's value as the server sent it at a
    // read; false where the value is the host's own (the row added or the
    // column written since).
    static bool s_bKeepsValueRead(const CNAColumn* pclColumn, const CNARecordValue* pclRow);

    bool bNull() const { return m_bNull; }
    // The side compared with the value; null: the column itself.
    const wchar_t* pszCompared() const { return psz(m_sCompared); }
    const wchar_t* pszValue() const { return m_sValue.c_str(); }
    // The exact equality's two sides; null when the value's own equality is
    // exact.
    const wchar_t* pszExactSide() const { return psz(m_sExactSide); }
    const wchar_t* pszExactValue() const { return m_sExactValue.c_str(); }
    // The bounds of the column around an instant; null when none.
    const wchar_t* pszLow() const { return psz(m_sLow); }
    const wchar_t* pszHigh() const { return psz(m_sHigh); }
    // A long value (text or bytes of more than kLongValue bytes) also has its
    // length and SHA-256 digest (lower-case hex), and the side whose bytes
    // they are: where equality must hold byte for byte, it is compared by
    // them, so that the statement stays far within the server's packet
    // whatever the value's size. Null digest for a short value.
    const wchar_t* pszDigestSide() const { return psz(m_sDigestSide); }
    const wchar_t* pszDigest() const { return psz(m_sDigest); }
    uint64_t llGetLength() const { return m_llLength; }
    static constexpr uint32_t kLongValue = 512;

private:
    static const wchar_t* psz(const std::wstring& s) { return s.empty() ? nullptr : s.c_str(); }
    // The digest of a long value's bytes, and the side they are of; false
    // (nothing set) for a short one.
    bool _bDigest(const wchar_t* pszSide, const unsigned char* p, uint32_t n);

    bool m_bNull = false;
    std::wstring m_sCompared;
    std::wstring m_sValue;
    std::wstring m_sExactSide;
    std::wstring m_sExactValue;
    std::wstring m_sLow;
    std::wstring m_sHigh;
    std::wstring m_sDigestSide;
    std::wstring m_sDigest;
    uint64_t m_llLength = 0;
};

inline void REF_AddRef(CNAServerLiteral* p)
{
    ++p->m_dwRefCount;
}
inline void REF_Release(CNAServerLiteral* p)
{
    p->nRelease();
}
