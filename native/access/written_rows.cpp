// What a write left of its row, and whether a row read may hold what an
// undone write gave it (written_rows.h).
#include "native/access/written_rows.h"

#include <algorithm>
#include <new>

#include "common/text/any.h"
#include "common/text/xy_string.h"
#include "native/model/column.h"
#include "native/model/record.h"
#include "native/model/record_value.h"
#include "native/model/zl_type_groups.h"

namespace {

// The column's name without its quotes, in upper case (the server's names
// of columns ignore case).
std::wstring sColumnName(const wchar_t* pszName)
{
    std::wstring s = pszName != nullptr ? pszName : L"";
    if (s.size() >= 2 && (s.front() == L'`' || s.front() == L'"' || s.front() == L'[') &&
        (s.back() == L'`' || s.back() == L'"' || s.back() == L']'))
        s = s.substr(1, s.size() - 2);
    for (wchar_t& c : s) {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return s;
}

// An integer's sign and magnitude; false for a value of another type.
bool bInteger(const CAny& clValue, bool* pbNegative, uint64_t* pnMagnitude)
{
    const auto take = [&](int64_t n) {
        *pbNegative = n < 0;
        *pnMagnitude = n < 0 ? static_cast<uint64_t>(-(n + 1)) + 1 : static_cast<uint64_t>(n);
        return true;
    };
    const auto takeUnsigned = [&](uint64_t n) {
        *pbNegative = false;
        *pnMagnitude = n;
        return true;
    };
    switch (clValue.nGetTypeCode()) {
    case ZLTYPE_UI1: return takeUnsigned(clValue._tLit<uint8_t>());
    case ZLTYPE_UI2: return takeUnsigned(clValue._tLit<uint16_t>());
    case ZLTYPE_UI4:
    case ZLTYPE_UIX: return takeUnsigned(clValue._tLit<uint32_t>());
    case ZLTYPE_UI8: return takeUnsigned(clValue._tLit<uint64_t>());
    case ZLTYPE_I1: return take(clValue._tLit<int8_t>());
    case ZLTYPE_I2: return take(clValue._tLit<int16_t>());
    case ZLTYPE_I4: return take(clValue._tLit<int32_t>());
    case ZLTYPE_I8:
    case ZLTYPE_I8_BIS: return take(clValue._tLit<int64_t>());
    default: return false;
    }
}

// A text of printable ASCII without '?' (which a column of another
// character set may hold for any letter), in upper case and without its
// trailing blanks; false for any other value.
bool bPlainText(const CAny& clValue, std::wstring* psText)
{
    if (!NA_bStringCode(clValue.nGetTypeCode()))
        return false;
    CXYString<wchar_t> text;
    if (clValue.__nFillString(text, nullptr) > 99)
        return false;
    const wchar_t* psz = text.pszGet();
    std::wstring s = psz != nullptr ? psz : L"";
    for (wchar_t& c : s) {
        if (c < 0x20 || c > 0x7E || c == L'?')
            return false;
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
    *psText = std::move(s);
    return true;
}

bool bTellsApart(const stNATellingValue& a, const stNATellingValue& b)
{
    if (a.bText != b.bText)
        return false;
    if (!a.bText)
        return a.bNegative != b.bNegative || a.nMagnitude != b.nMagnitude;
    // A column shorter than the text keeps its beginning.
    const size_t n = std::min(a.sText.size(), b.sText.size());
    return a.sText.compare(0, n, b.sText, 0, n) != 0;
}

}  // namespace

bool CNATellingRow::bRead(CNARecord* pclRecord, const CNARecordValue* pclRow, bool bQueryNames)
{
    m_values.clear();
    if (pclRecord == nullptr || pclRow == nullptr)
        return true;
    try {
        for (int i = 0; i < pclRecord->nGetNbColumn(); ++i) {
            CNAColumn* pclColumn = pclRecord->pclGetColumnNoRef(i);
            // A composite key, a memo and a query's computed item name no
            // column of their own.
            if (pclColumn == nullptr || pclColumn->bIsComposedKey() || pclColumn->bIsMemo() ||
                pclColumn->eGetTypeColonne() != 0 || pclColumn->nGetPhysicalIndice() < 0)
                continue;
            CAny clValue;
            if (!pclRow->bGetItemValue(&clValue, pclColumn->piGetItemNoRef()) || clValue.bIsNull())
                continue;
            stNATellingValue value;
            if (bInteger(clValue, &value.bNegative, &value.nMagnitude)) {
                value.bText = false;
            } else if (bPlainText(clValue, &value.sText)) {
                value.bText = true;
            } else {
                continue;
            }
            value.sName = sColumnName(bQueryNames ? pclColumn->pszGetFormatedOriginalName()
                                                  : pclColumn->pszGetFormatedName());
            if (!value.sName.empty())
                m_values.push_back(std::move(value));
        }
    } catch (const std::bad_alloc&) {
        m_values.clear();
        return false;
    }
    return true;
}

bool CNATellingRow::bMayBe(const CNATellingRow& other) const
{
    for (const stNATellingValue& a : m_values) {
        for (const stNATellingValue& b : other.m_values) {
            if (a.sName == b.sName && bTellsApart(a, b))
                return false;
        }
    }
    return true;
}

bool stNAUndoneWrites::bMayHoldUndone(const std::wstring& sTable, uint64_t nReadClock, CNARecord* pclRecord,
                                      const CNARecordValue* pclRow, bool bQueryNames) const
{
    if (nFirstClock == 0 || nReadClock < nFirstClock)
        return false;
    if (nAnyRowSince != 0 && nReadClock >= nAnyRowSince)
        return true;
    if (pWritten == nullptr)
        return false;
    CNATellingRow read;
    bool bReadDone = false;
    for (const stNAWrittenRow& written : *pWritten) {
        if (written.nClock > nReadClock)
            continue;
        if (sTable.empty() || written.sTable != sTable || written.eRow == stNAWrittenRow::eLeft::Unknown)
            return true;
        if (written.eRow == stNAWrittenRow::eLeft::Nothing)
            continue;
        if (!bReadDone) {
            // Without memory to read it, the row is taken for the one
            // written.
            if (!read.bRead(pclRecord, pclRow, bQueryNames))
                return true;
            bReadDone = true;
        }
        if (written.row.bMayBe(read))
            return true;
    }
    return false;
}
