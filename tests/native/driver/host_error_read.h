#pragma once

// An error as the host reads it: through the slots of the INAError the
// driver hands out (tests/host/road/road_slots.h), never through the
// driver's classes, so that what a test compares is what the host gets.
#include <cwchar>
#include <string>

#include "native/driver/na_error.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"

namespace vxtest {

struct HostErrorRead
{
    unsigned nId = 0;
    eNA_ERRORTYPE eType = NA_ERR_NONE;
    // As handed out, to be read again later, and as copied at once.
    const wchar_t* pszText = nullptr;
    std::wstring sText;
};

inline HostErrorRead ReadHostError(INAError* piError)
{
    HostErrorRead read;
    if (piError == nullptr)
        return read;
    read.nId = vxstandin::CallSlot<unsigned>(piError, road::kErrorId);
    read.eType = vxstandin::CallSlot<eNA_ERRORTYPE>(piError, road::kErrorType);
    read.pszText = vxstandin::CallSlot<const wchar_t*>(piError, road::kErrorText);
    read.sText = read.pszText != nullptr ? read.pszText : L"(null)";
    return read;
}

// The MySQL error number an error's text gives ("erreur MySQL N", the
// first one), 0 without.
inline unsigned MySQLNumberIn(const std::wstring& sText)
{
    const std::wstring sMark = L"erreur MySQL ";
    const size_t nAt = sText.find(sMark);
    return nAt == std::wstring::npos
               ? 0
               : static_cast<unsigned>(std::wcstoul(sText.c_str() + nAt + sMark.size(), nullptr, 10));
}

}  // namespace vxtest
