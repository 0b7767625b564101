/*
 * Drives a timed benchmark through the host's table interface. bOpenDescription runs first: it
 * picks the table by measure, opens it and collects its items. nRun then runs the measure's loop
 * twice, closing after each run and reopening before the second, and prints a result line per run.
 * Every table call goes through CallSlot on an interface pointer with a slot constant. Each
 * failure goes through bFail, which prints the context's error and returns false. Records are read
 * by bReadRecord into the reused m_values and folded into a typed checksum by bTypedValue.
 */
#include "bench/driver/road_bench.h"

#include <cstdio>
#include <cwchar>

#include "common/text/any_decimal.h"
#include "common/text/date_time_base.h"
#include "common/text/decimal_interface.h"
#include "common/text/money.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"
#include "tests/host/road/road_table_values.h"

namespace {

using vxstandin::CallSlot;

// The host's values for the table calls, as on the road.
using road::kAccess;
using road::kFetchOne;
using road::kFirst;
using road::kLock;
using road::kNext;
using road::kNoFlags;

// The default table: every measure not matched in bOpenDescription (x, x100, f, y) reads it.
const wchar_t* const kTable = L"t";
// The write measure's table: the first rows of t, written over and over.
const wchar_t* const kWriteTable = L"tw";
// The keyless write table: t's columns and first rows, no unique key.
const wchar_t* const kKeylessTable = L"tk";
// The wide write table: 1,000 INT columns c0 to c999 and no unique key, so
// that every column names a row; browsed on c0, c1 written.
const wchar_t* const kWideTable = L"twide";
// The add tables: an automatic identifier, x (a default of the server's own
// in tadd_default, a plain one in tadd) and w.
const wchar_t* const kAddDefaultTable = L"tadd_default";
const wchar_t* const kAddTable = L"tadd";
// The item the exact searches use; the browses and modifies use m_pszKey instead, which ww changes
// to c0.
const wchar_t* const kKey = L"id";
// Record number 0: the record read.
constexpr long kCurrentRecord = 0;

// Day of the month of a date text YYYYMMDD.
uint64_t DateTextDay(const wchar_t* p, unsigned long nLength)
{
    // Characters 6 and 7 are the day's digits: a text whose last two of eight characters are '1'
    // and '5' gives 1 * 10 + 5 = 15. A shorter text adds 0.
    return nLength >= 8 ? static_cast<uint64_t>((p[6] - L'0') * 10 + (p[7] - L'0')) : 0;
}

// The typed checksum of one value the host read; false for a type the rules
// do not know.
bool bTypedValue(const CAny& value, uint64_t* pnSum)
{
    // A NULL adds 1, so it still moves the sum where an integer 0 would not.
    if (value.bIsNull()) {
        *pnSum += 1;
        return true;
    }
    const wchar_t* psz = nullptr;
    unsigned long nLength = 0;
    switch (value.nGetTypeCode()) {
    case ZLTYPE_BOOL:
    case ZLTYPE_UI1:
    case ZLTYPE_UI2:
    case ZLTYPE_UI4:
    case ZLTYPE_I1:
    case ZLTYPE_I2:
    case ZLTYPE_I4:
    case ZLTYPE_I8: {
        long n = 0;
        // This case, like every accessor below, returns false when the status exceeds 99.
        if (value.nGetINT_64(&n) > 99)
            return false;
        *pnSum += static_cast<uint64_t>(n);
        return true;
    }
    case ZLTYPE_DECIMAL: {
        const IDecimal* pDecimal = CAny_ZLDECIMAL::s_pclGetDecimal(value);
        if (pDecimal == nullptr)
            return false;
        unsigned char by[DECIMAL_FORM_SIZE];
        pDecimal->vGetBytes18(by);
        __int128 n = 0;
        // Bytes 15 down to 0 are shifted in as the unscaled integer, lowest byte first in memory.
        // Byte 17 is the number of decimal digits, divided away one by one, truncating: 12345 with
        // 2 gives 123.
        for (int i = 15; i >= 0; --i)
            n = (n << 8) | by[i];
        for (int i = 0; i < by[17]; ++i)
            n /= 10;
        *pnSum += static_cast<uint64_t>(static_cast<int64_t>(n));
        return true;
    }
    case ZLTYPE_CY: {
        // Millionths in 80 bits, least significant word first.
        void* p = nullptr;
        if (value.Objet().nGetAdr(&p) > 99 || p == nullptr)
            return false;
        const auto* pMoney = static_cast<const CMoney*>(p);
        // Word 4 is read signed so the 80-bit value keeps its sign. Words 3 to 0 then come in 16
        // bits at a time, and the millionths are divided down to whole units, truncating:
        // 2,500,000 adds 2.
        __int128 n = static_cast<int16_t>(pMoney->m_awMot[4]);
        for (int i = 3; i >= 0; --i)
            n = n * 65536 + pMoney->m_awMot[i];
        *pnSum += static_cast<uint64_t>(static_cast<int64_t>(n / 1000000));
        return true;
    }
    case ZLTYPE_DATETIME: {
        void* p = nullptr;
        if (value.Objet().nGetAdr(&p) > 99 || p == nullptr)
            return false;
        const auto* pDate = static_cast<const CDateTimeBase*>(p);
        *pnSum += static_cast<uint64_t>(pDate->m_byJour + pDate->nGetSeconde());
        return true;
    }
    case ZLTYPE_DATEW:
        if (value.Objet().nGetPCWSTR(&psz) > 99 || psz == nullptr)
            return false;
        *pnSum += DateTextDay(psz, std::wcslen(psz));
        return true;
    case ZLTYPE_DATEA: {
        const char* pszA = nullptr;
        if (value.Objet().nGetPCASTR(&pszA) > 99 || pszA == nullptr)
            return false;
        // Counts at most eight characters, so a short text is not read past its end; only a text
        // of eight or more characters gives a day.
        for (nLength = 0; nLength < 8 && pszA[nLength] != '\0';)
            ++nLength;
        *pnSum += nLength == 8 ? static_cast<uint64_t>((pszA[6] - '0') * 10 + (pszA[7] - '0')) : 0;
        return true;
    }
    case ZLTYPE_DSTRW:
    case ZLTYPE_PSTRW:
        if (value.Objet().nGetPCWSTR(&psz) > 99)
            return false;
        // A null text is summed as an empty one.
        psz = psz != nullptr ? psz : L"";
        // The text as long as the value says, as a host takes a string's
        // length; measured when the value does not say.
        if (value.Objet().nGetSTRLEN(&nLength) > 99)
            nLength = std::wcslen(psz);
        *pnSum += vxbench::WideText(psz, nLength);
        return true;
    // Any other type ends the read; bReadRecord then prints the item's index and its type code.
    default: return false;
    }
}

}  // namespace

// Prints the context's last error under the name of the failed step and returns false. Callers can
// therefore write return bFail(...) or chain it after ||.
bool RoadBench::bFail(const char* pszWhat)
{
    INAError* piError = m_road.piContextError(m_road.m_context);
    std::fprintf(stderr, "road_bench: %s failed: %ls\n", pszWhat, RoadPrinter::sErrorText(piError).c_str());
    return false;
}

bool RoadBench::bOpenDescription()
{
    Road& r = m_road;
    const std::string& sMeasure = m_settings.sMeasure;
    // "w", "wk" and "ww" select the write tables, "ad" and "a0" the add tables; x, x100, f and y
    // fall through to t.
    const wchar_t* pszTable = sMeasure == "w"    ? kWriteTable
                              : sMeasure == "wk" ? kKeylessTable
                              : sMeasure == "ww" ? kWideTable
                              : sMeasure == "ad" ? kAddDefaultTable
                              : sMeasure == "a0" ? kAddTable
                                                 : kTable;
    // Only the wide table changes the items browsed and written; every other measure keeps id and
    // qty.
    if (m_settings.sMeasure == "ww") {
        m_pszKey = L"c0";
        m_pszWritten = L"c1";
    }
    r.m_piDescription = CallSlot<INADataSourceDescription*>(r.m_piDriver, road::kDriverGetTableDesc, pszTable,
                                                            static_cast<INAConnectionDescription*>(&r.m_connection));
    if (r.m_piDescription == nullptr)
        return bFail("INADriver::piGetTableDesc");
    r.m_piTable = CallSlot<INATable*>(r.m_piDriver, road::kDriverGetTable,
                                      static_cast<INAConnectionDescription*>(&r.m_connection), r.m_piDescription);
    if (r.m_piTable == nullptr)
        return bFail("INADriver::piGetTable");
    r.m_bContextUsed = true;
    // The table opens here, outside any timed window; nRun only reopens it before the second run.
    if (!bOpen())
        return false;
    // The items come from the description the opened table gives, not from the one asked for by
    // name.
    r.m_piTableDescription = CallSlot<INADataSourceDescription*>(r.m_piTable, road::kTableDescription);
    if (r.m_piTableDescription == nullptr)
        return bFail("INATable::piGetDataSourceDescription");
    const unsigned nItems = CallSlot<unsigned>(r.m_piTableDescription, road::kDescriptionItemCount);
    // Items are kept in description order, and m_values gets one slot per item at the same index,
    // which bReadRecord relies on.
    for (unsigned i = 0; i < nItems; ++i) {
        INAItemDescription* piItem = CallSlot<INAItemDescription*>(r.m_piTableDescription, road::kDescriptionItem, i);
        if (piItem == nullptr)
            return bFail("the description's item");
        r.m_items.push_back(piItem);
    }
    m_values.resize(nItems);
    return true;
}

bool RoadBench::bOpen()
{
    Road& r = m_road;
    const int bOpened = CallSlot<int>(r.m_piTable, road::kTableOpen, static_cast<INAContext*>(&r.m_context), kAccess,
                                      static_cast<const wchar_t*>(nullptr));
    // Any result but 1 counts as a failure; the open flag is set only on success.
    if (bOpened != 1)
        return bFail("INATable::bHOuvre");
    r.m_bTableOpen = true;
    return true;
}

bool RoadBench::bClose()
{
    Road& r = m_road;
    // The flag is cleared before the call, so it reads false even when the close fails.
    r.m_bTableOpen = false;
    return CallSlot<int>(r.m_piTable, road::kTableClose, static_cast<INAContext*>(&r.m_context)) == 1 ||
           bFail("INATable::bHFerme");
}

bool RoadBench::bReadRecord(Counts* pCounts)
{
    Road& r = m_road;
    INAContext* piContext = &r.m_context;
    CNAQFRecord* pclRecord = nullptr;
    // The table hands out its current record buffer, which is handed back with SetRecord once
    // every item is read.
    if (CallSlot<int>(r.m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
        return bFail("INATable::bGetRecord");
    for (size_t i = 0; i < r.m_items.size(); ++i) {
        const INAItemDescription* piItem = r.m_items[i];
        CAny& value = m_values[i];
        // An item the record does not report as defined is taken as NULL without asking for its
        // value.
        if (CallSlot<int>(pclRecord, road::kRecordDefined, piItem, 0u))
            CallSlot<void>(pclRecord, road::kRecordGetValue, &value, piItem, 0);
        else
            value.SetNull();
        // Sums into the caller's Counts; the first value of an unknown type stops the read.
        if (!bTypedValue(value, &pCounts->nChecksum)) {
            std::fprintf(stderr, "road_bench: item %zu: a value of type %u\n", i, value.nGetTypeCode());
            return false;
        }
    }
    if (CallSlot<int>(r.m_piTable, road::kTableSetRecord, piContext, pclRecord) != 1)
        return bFail("INATable::bSetRecord");
    // A row counts only after the record is handed back.
    ++pCounts->nRows;
    return true;
}

bool RoadBench::bRead(eNA_PARSEDIRECTION eDirection, int* pbOut)
{
    Road& r = m_road;
    INAContext* piContext = &r.m_context;
    eNA_LOCKTYPE eLock = kLock;
    // eLock receives the lock the read got; it is not checked afterwards.
    if (CallSlot<int>(r.m_piTable, road::kTableRead, piContext, m_pszKey, eDirection, kFetchOne, kLock, &eLock,
                      kNoFlags) != 1)
        return bFail("INATable::bHLitxxx");
    *pbOut = -1;
    return CallSlot<int>(r.m_piTable, road::kTableOut, piContext, m_pszKey, pbOut) == 1 || bFail("INATable::bHEnDehors");
}

bool RoadBench::bBrowse(Counts* pCounts)
{
    // The first read goes to the first record, and every later one to the next. The out test comes
    // before the record read, so an empty table counts no row.
    eNA_PARSEDIRECTION eDirection = kFirst;
    for (;;) {
        int bOut = -1;
        if (!bRead(eDirection, &bOut))
            return false;
        eDirection = kNext;
        if (bOut)
            return true;
        if (!bReadRecord(pCounts))
            return false;
    }
}

bool RoadBench::bFilteredBrowse(Counts* pCounts)
{
    Road& r = m_road;
    // With nRows 1,000,000 the quarter is 250,000, and the bounds become 250,001 and 750,000.
    const uint64_t nQuarter = m_settings.nRows / 4;
    const CAny low = Road::Integer(static_cast<int>(nQuarter + 1));
    const CAny high = Road::Integer(static_cast<int>(m_settings.nRows - nQuarter));
    // The filter is set on m_pszKey and then browsed from its first record.
    if (CallSlot<int>(r.m_piTable, road::kTableFilter, static_cast<INAContext*>(&r.m_context), m_pszKey, &low, 1,
                      &high, 1, static_cast<ISQLParserInformation*>(nullptr)) != 1)
        return bFail("INATable::bHFiltre");
    return bBrowse(pCounts);
}

bool RoadBench::bSearches(Counts* pCounts)
{
    Road& r = m_road;
    INAContext* piContext = &r.m_context;
    vxbench::LookupIds ids(m_settings.nRows);
    for (int i = 0; i < m_settings.nLookups; ++i) {
        const CAny value = Road::Integer(ids.nNext());
        eNA_LOCKTYPE eLock = kLock;
        // A search that finds nothing is not a failure; only a found record is read and counted.
        if (CallSlot<int>(r.m_piTable, road::kTableSearch, piContext, kKey, &value, 1, kFetchOne, kLock, &eLock, 1,
                          kNoFlags) != 1)
            return bFail("INATable::bHRecherche");
        int bFound = -1, bValid = -1;
        if (CallSlot<int>(r.m_piTable, road::kTableFound, piContext, kKey, &bFound, &bValid) != 1)
            return bFail("INATable::bEvalHTrouve");
        if (bFound && !bReadRecord(pCounts))
            return false;
    }
    return true;
}

const INAItemDescription* RoadBench::piItem(const wchar_t* pszName) const
{
    // Linear scan with wcscmp, which is case-sensitive; the first match wins.
    for (INAItemDescription* piCandidate : m_road.m_items)
        if (std::wcscmp(CallSlot<const wchar_t*>(piCandidate, road::kItemName), pszName) == 0)
            return piCandidate;
    return nullptr;
}

bool RoadBench::bModifies(Counts* pCounts)
{
    Road& r = m_road;
    INAContext* piContext = &r.m_context;
    // Both items are looked up once, before the loop.
    const INAItemDescription* piKey = piItem(m_pszKey);
    const INAItemDescription* piWritten = piItem(m_pszWritten);
    if (piKey == nullptr || piWritten == nullptr) {
        std::fprintf(stderr, "road_bench: the write table has no id or qty item\n");
        return false;
    }
    eNA_PARSEDIRECTION eDirection = kFirst;
    for (int i = 0; i < m_settings.nLookups; ++i) {
        int bOut = -1;
        if (!bRead(eDirection, &bOut))
            return false;
        eDirection = kNext;
        // Running out of records before nLookups is a failure, so a successful run always counts
        // exactly nLookups modifies.
        if (bOut) {
            std::fprintf(stderr, "road_bench: the write table ends after %d records\n", i);
            return false;
        }
        CNAQFRecord* pclRecord = nullptr;
        if (CallSlot<int>(r.m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
            return bFail("INATable::bGetRecord");
        CAny key, quantity;
        // Both values are read without the defined test that bReadRecord makes.
        CallSlot<void>(pclRecord, road::kRecordGetValue, &key, piKey, 0);
        CallSlot<void>(pclRecord, road::kRecordGetValue, &quantity, piWritten, 0);
        long nKey = 0, nQuantity = 0;
        if (key.nGetINT_64(&nKey) > 99 || quantity.nGetINT_64(&nQuantity) > 99) {
            std::fprintf(stderr, "road_bench: the key or the quantity is not an integer\n");
            return false;
        }
        // Always another value: a modify that changes nothing is refused.
        const CAny next = Road::Integer(static_cast<int>((nQuantity + 1) % 1000));
        CallSlot<void>(pclRecord, road::kRecordSetValue, piWritten, &next, 0u);
        if (CallSlot<int>(r.m_piTable, road::kTableSetRecord, piContext, pclRecord) != 1)
            return bFail("INATable::bSetRecord");
        // Record 0 is the current one, positioned by the read above.
        if (CallSlot<int>(r.m_piTable, road::kTableModify, piContext, kCurrentRecord, kNoFlags, kLock) != 1)
            return bFail("INATable::bHModifie");
        ++pCounts->nRows;
        // The checksum is the sum of the keys modified, not of the values read.
        pCounts->nChecksum += static_cast<uint64_t>(nKey);
    }
    return true;
}

bool RoadBench::bAdds(Counts* pCounts)
{
    Road& r = m_road;
    INAContext* piContext = &r.m_context;
    const INAItemDescription* piX = piItem(L"x");
    if (piX == nullptr) {
        std::fprintf(stderr, "road_bench: the add table has no x item\n");
        return false;
    }
    int bOut = -1;
    // Positions on the first record; every add then starts from that record's buffer with x set to
    // NULL.
    if (!bRead(kFirst, &bOut) || bOut)
        return bOut ? bFail("the add table's first record") : false;
    for (int i = 0; i < m_settings.nLookups; ++i) {
        CNAQFRecord* pclRecord = nullptr;
        if (CallSlot<int>(r.m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
            return bFail("INATable::bGetRecord");
        // x left NULL: the server applies its default.
        CAny null;
        null.SetNull();
        CallSlot<void>(pclRecord, road::kRecordSetValue, piX, &null, 0u);
        if (CallSlot<int>(r.m_piTable, road::kTableSetRecord, piContext, pclRecord) != 1)
            return bFail("INATable::bSetRecord");
        if (CallSlot<int>(r.m_piTable, road::kTableAdd, piContext, kNoFlags, kLock) != 1)
            return bFail("INATable::bHAjoute");
        ++pCounts->nRows;
    }
    return true;
}

bool RoadBench::bLoop(Counts* pCounts)
{
    const std::string& m = m_settings.sMeasure;
    // x and x100 fall through to the plain browse; main gives them different cache sizes.
    if (m == "y")
        return bSearches(pCounts);
    if (m == "w" || m == "wk" || m == "ww")
        return bModifies(pCounts);
    if (m == "ad" || m == "a0")
        return bAdds(pCounts);
    if (m == "f")
        return bFilteredBrowse(pCounts);
    return bBrowse(pCounts);
}

// Never inlined: a profiler finds the second run under this name.
[[gnu::noinline]] bool RoadBench::bCountedRun(Counts* pCounts)
{
    return bLoop(pCounts);
}

int RoadBench::nRun()
{
    // The host's default cache size, not given: the driver's default row
    // limit applies unless "VX Cache Size" sets one.
    m_road.m_connection.SetDefaultCacheSize(-2);
    // Start-up, connection and the first open stay outside both windows. If any of them fails, no
    // run happens and the exit status is 1.
    bool bOk = m_road.bLoadAndStart() && m_road.bOpenConnection() && bOpenDescription();
    // The first run goes through bLoop and the second through bCountedRun; a failure stops further
    // runs.
    for (int nIteration = 1; nIteration <= 2 && bOk; ++nIteration) {
        if (nIteration > 1)
            bOk = bOpen();
        Counts counts;
        vxbench::Window window;
        window.Start();
        // After a failed reopen the loop is skipped, but the close below still runs.
        bOk = bOk && (nIteration == 2 ? bCountedRun(&counts) : bLoop(&counts));
        // The close frees the result: it belongs to the window.
        bOk = bClose() && bOk;
        window.Stop();
        // A result line is printed only when both the loop and the close succeeded.
        if (bOk)
            vxbench::PrintResult(m_settings.sMeasure.c_str(), nIteration, window, counts.nRows, counts.nChecksum);
    }
    // The reused values are released before the driver is torn down.
    m_values.clear();
    (void)m_road.bTeardown(false);
    // The peak line is printed even after a failure.
    vxbench::PrintPeak(m_settings.sMeasure.c_str());
    return bOk ? 0 : 1;
}
