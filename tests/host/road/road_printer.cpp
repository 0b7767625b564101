/*
 * RoadPrinter writes the road's report to stdout and keeps its tally of passed and failed steps.
 * Each step is expected to run as BeginStep, then any Line, Block and Check calls, then EndStep,
 * with nSummary once at the end. Check is the only call that marks a step failed, and EndStep
 * reads that mark to count the step one way or the other. The static helpers turn runtime values,
 * error objects and item type codes into the text the report prints.
 */
#include "tests/host/road/road_printer.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "common/text/any.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"

// Clears the failure mark left by the previous step; it neither closes nor counts that step.
void RoadPrinter::BeginStep(int nStep, const char* pszTitle)
{
    m_nStep = nStep;
    m_bStepFailed = false;
    std::printf("step %d: %s\n", nStep, pszTitle);
}

void RoadPrinter::EndStep()
{
    if (m_bStepFailed) {
        ++m_nFailed;
        std::printf("step %d failed\n", m_nStep);
    } else {
        ++m_nPassed;
        std::printf("step %d passed\n", m_nStep);
    }
    // Each finished step is written out at once rather than waiting in the buffer.
    std::fflush(stdout);
}

void RoadPrinter::Line(const char* pszFormat, ...)
{
    std::fputs("  ", stdout);
    va_list args;
    va_start(args, pszFormat);
    std::vprintf(pszFormat, args);
    va_end(args);
    std::fputc('\n', stdout);
}

// Splits on either CR or LF and skips empty pieces, so "a\r\nb" prints "a" then "b": the piece
// between CR and LF is empty. An empty text prints only the label.
void RoadPrinter::Block(const char* pszLabel, const std::wstring& sText)
{
    std::printf("  %s:\n", pszLabel);
    size_t nStart = 0;
    while (nStart < sText.size()) {
        size_t nEnd = sText.find_first_of(L"\r\n", nStart);
        if (nEnd == std::wstring::npos)
            nEnd = sText.size();
        if (nEnd > nStart)
            std::printf("    %ls\n", sText.substr(nStart, nEnd - nStart).c_str());
        nStart = nEnd + 1;
    }
}

// Never stops the road itself; returning false lets callers chain checks with && so later ones are
// skipped.
bool RoadPrinter::Check(bool bOk, const char* pszWhat, INAError* piError)
{
    if (bOk)
        return true;
    m_bStepFailed = true;
    std::printf("  FAILED: %s\n", pszWhat);
    if (piError != nullptr)
        Block("error", sErrorText(piError));
    std::fflush(stdout);
    return false;
}

int RoadPrinter::nSummary() const
{
    std::printf("road: %d steps passed, %d failed\n", m_nPassed, m_nFailed);
    std::fflush(stdout);
    // A road where no step passed also exits 1, so 0 passed and 0 failed still counts as failure.
    return m_nFailed == 0 && m_nPassed > 0 ? 0 : 1;
}

std::wstring RoadPrinter::sText(const CAny& value)
{
    if (value.bIsNull())
        return L"(null)";
    // Clearing flags and casting act on a local copy, so the caller's value is left as it was.
    CAny copy(value);
    copy.ClearFlags();
    const int nCode = copy.__nCastTo(ZLTYPE_PSTRW, nullptr, 1);
    // Any code above 99 is taken as the machine refusing the cast.
    if (nCode > 99)
        return L"<cast failed " + std::to_wstring(nCode) + L">";
    const wchar_t* psz = nullptr;
    (void)copy.Objet().nGetPCWSTR(&psz);
    return psz != nullptr ? psz : L"";
}

std::wstring RoadPrinter::sErrorText(INAError* piError)
{
    if (piError == nullptr)
        return L"(no error object)";
    const wchar_t* psz = vxstandin::CallSlot<const wchar_t*>(piError, road::kErrorText);
    return psz != nullptr ? psz : L"";
}

std::string RoadPrinter::sItemType(int nType)
{
    // The host's names of the item codes 0 to 31; 8 has none.
    static const char* const kNames[] = {
        "EMPTY", "IDAUTO", "TEXTE", "I2", "I1", "I4", "R4", "R8",                                       // 0-7
        nullptr, "UI2", "DATE6", "HEURE", "UI1", "REELTURBO", "DATE8", "MEMOTEXTE",                    // 8-15
        "MEMOBINAIRE4", "MONETAIRE", "MEMOBINAIRE", "I8", "UI8", "IMAGE", "UI4", "BINAIRE",            // 16-23
        "DATETIME", "TIMELENGHT", "CHAR", "BOOLEEN", "IDAUTO4", "UNICODE", "MEMOUNICODE", "DECIMAL",   // 24-31
    };
    std::string s = std::to_string(nType);
    // Guards the table's bounds and its unnamed slot: 28 gives "28 IDAUTO4", while 8 or 40 gives
    // the number alone.
    if (nType >= 0 && nType < static_cast<int>(std::size(kNames)) && kNames[nType] != nullptr)
        s += std::string(" ") + kNames[nType];
    return s;
}
