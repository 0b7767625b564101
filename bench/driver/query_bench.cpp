/*
 * Runs one measured read of a host query's result through the driver that Road loads, then prints
 * its timings, row count and checksum. main checks the measure name and the server's environment,
 * builds the Road settings and hands both to QueryBench::nRun. nRun starts the road, opens the
 * connection and describes the measure's table. bCountedRun then executes the query (or opens the
 * table for qt), reads the first record and passes on to bReadAll, which walks the remaining
 * records through bReadRecord's record buffer. The item descriptions gathered into the road's
 * m_items and the values in m_values share one order, so item i always fills value i.
 */
#include "bench/driver/query_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>

#include "bench/driver/bench_checksum.h"
#include "native/driver/na_forward.h"
#include "tests/host/db/standin_parsed_query.h"
#include "tests/host/db/standin_query_execution.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/db/standin_sql_parse.h"
#include "tests/host/road/road_slots.h"
#include "tests/host/road/road_table_values.h"

namespace {

using vxstandin::CallSlot;

constexpr long kDriverExecuteQuery = 16;    // bHExecuteRequeteSQL(table*, ctx, name, conn, query, mode)
constexpr long kDriverExecuteQueryEx = 33;  // bHExecuteRequeteSQLEx(..., mode, execution)
constexpr long kItemByName = 16;            // INADataSourceDescription::piNAGetItem(name)
// Mode passed to the execute slot for q4, q4i and q4u only; every other query measure passes 0.
constexpr unsigned kAsWritten = 4;
// "VX Cache Size" of the measures read in blocks.
constexpr long kBlockRows = 100;

// The table named in the hand-built parse of the q measures; bDescribe also describes it for every
// measure that is not on qk, qh or hm.
const wchar_t* const kTable = L"q";
// Without a unique item: the driver browses the whole result in one go. The
// q4u measure reads the names of the server's collation in their place.
const wchar_t* const kQuery = L"SELECT name, qty, price, created, note FROM q";
// Item order follows the SELECT's column order; bReadRecord fills and sums the values in this
// order.
const wchar_t* const kItems[] = {L"name", L"qty", L"price", L"created", L"note"};
const wchar_t* const kQueryUca = L"SELECT uname, qty, price, created, note FROM q";
const wchar_t* const kItemsUca[] = {L"uname", L"qty", L"price", L"created", L"note"};
// In the order of a primary key the server does not number, read in blocks
// (qb); the table itself browsed by that key takes the same items (qt).
const wchar_t* const kKeyTable = L"qk";
const wchar_t* const kQueryByKey =
    L"SELECT id, name, qty, price, created, note FROM qk WHERE id <= 2000000000 ORDER BY id";
const wchar_t* const kItemsByKey[] = {L"id", L"name", L"qty", L"price", L"created", L"note"};
// A result held whole by its window function, browsed by w: its rows repeat
// whole (qhd), or carry their unique id (qhu).
const wchar_t* const kHeldTable = L"qh";
// Only w is looked up as an item, so the window's column a is never read into a value or summed.
const wchar_t* const kQueryTwins = L"SELECT w, ROUND(AVG(w) OVER (), 2) AS a FROM qh";
const wchar_t* const kItemsTwins[] = {L"w"};
const wchar_t* const kQueryUnique = L"SELECT id, w, ROUND(AVG(w) OVER (), 2) AS a FROM qh";
const wchar_t* const kItemsUnique[] = {L"id", L"w"};

// True for the two measures on qh; these take its description, the parsed query and the browse
// item w.
bool bHeldMeasure(const std::string& m)
{
    return m == "qhd" || m == "qhu";
}

// What a held row costs in memory (held_memory.sh): held whole by its own
// LIMIT, read whole, then browsed by an item or filtered.
const wchar_t* const kMemoryTable = L"hm";
const wchar_t* const kQueryMemory = L"SELECT a, b, s FROM hm ORDER BY a LIMIT 2000000000";
const wchar_t* const kItemsMemory[] = {L"a", L"b", L"s"};

// True for hm and its four second-read variants, which all share hm's description, query and
// items.
bool bMemoryMeasure(const std::string& m)
{
    return m == "hm" || m == "hma" || m == "hmb" || m == "hmi" || m == "hmf";
}

// A value as the host reads it: 1 for NULL, an integer as it is, a text's
// length in characters plus its first one, any other 2.
uint64_t nValueSum(const CAny& value)
{
    // NULL returns 1 before the type is looked at. Otherwise an I4 or I8 of 7 gives 7, a text
    // L"ab" gives 2 plus the code of 'a', 97, so 99, and an empty text gives 0 plus its
    // terminator, 0.
    if (value.bIsNull())
        return 1;
    long n = 0;
    const wchar_t* psz = nullptr;
    switch (value.nGetTypeCode()) {
    case ZLTYPE_I4:
    case ZLTYPE_I8:
        // A read returning above 99 counts the integer as 0 instead of its value.
        return value.nGetINT_64(&n) <= 99 ? static_cast<uint64_t>(n) : 0;
    case ZLTYPE_DSTRW:
    case ZLTYPE_PSTRW:
        // A text whose read returns above 99, or that yields no pointer, counts as 0; the null
        // check also keeps psz[0] from being touched.
        if (value.Objet().nGetPCWSTR(&psz) > 99 || psz == nullptr)
            return 0;
        return std::wcslen(psz) + static_cast<uint64_t>(psz[0]);
    default:
        return 2;
    }
}

}  // namespace

// Keeps a reference to road, so the Road must outlive the bench; main builds the Road first for
// that reason.
QueryBench::QueryBench(Road& road, QueryBenchSettings settings) : m_road(road), m_settings(std::move(settings)) {}

QueryBench::~QueryBench() = default;

// Takes the context's error once a table exists and the driver's error before that, prints it
// under pszWhat and always returns false, so callers chain it as ok || bFail(...).
bool QueryBench::bFail(const char* pszWhat)
{
    INAError* piError = m_road.m_piTable != nullptr ? m_road.piContextError(m_road.m_context) : m_road.piDriverError();
    std::fprintf(stderr, "query_bench: %s failed: %ls\n", pszWhat, RoadPrinter::sErrorText(piError).c_str());
    return false;
}

bool QueryBench::bDescribe()
{
    Road& r = m_road;
    // Picks the description by measure: qb and qt take qk, qhd and qhu take qh, hm and its
    // variants take hm, and every other measure takes q; e.g. q4i describes q.
    const bool bKeyTable = m_settings.sMeasure == "qb" || m_settings.sMeasure == "qt";
    const wchar_t* pszTable = bKeyTable                               ? kKeyTable
                              : bHeldMeasure(m_settings.sMeasure)   ? kHeldTable
                              : bMemoryMeasure(m_settings.sMeasure) ? kMemoryTable
                                                                    : kTable;
    // The description is kept in the road, where bItems, bOpenTable and the parse's catalog look
    // up items.
    r.m_piDescription = CallSlot<INADataSourceDescription*>(r.m_piDriver, road::kDriverGetTableDesc, pszTable,
                                                            static_cast<INAConnectionDescription*>(&r.m_connection));
    return r.m_piDescription != nullptr || bFail("INADriver::piGetTableDesc");
}

// Appends each found item to the road's m_items in the given order and stops at the first name the
// description lacks, leaving the earlier items in place.
bool QueryBench::bItems(const wchar_t* const* ppszItems, size_t nItems)
{
    Road& r = m_road;
    for (size_t i = 0; i < nItems; ++i) {
        INAItemDescription* piItem = CallSlot<INAItemDescription*>(r.m_piDescription, kItemByName, ppszItems[i]);
        if (piItem == nullptr)
            return bFail("INADataSourceDescription::piNAGetItem");
        r.m_items.push_back(piItem);
    }
    return true;
}

// Used only for qt: it looks up the items of kItemsByKey, then gets the description's table and
// opens it with the road's access mode.
bool QueryBench::bOpenTable()
{
    Road& r = m_road;
    if (!bItems(kItemsByKey, std::size(kItemsByKey)))
        return false;
    r.m_piTable = CallSlot<INATable*>(r.m_piDriver, road::kDriverGetTable,
                                      static_cast<INAConnectionDescription*>(&r.m_connection), r.m_piDescription);
    if (r.m_piTable == nullptr)
        return bFail("INADriver::piGetTable");
    // Flagged before the open is checked, so a failed open still records that the context was
    // handed to the table.
    r.m_bContextUsed = true;
    if (CallSlot<int>(r.m_piTable, road::kTableOpen, static_cast<INAContext*>(&r.m_context), road::kAccess,
                      static_cast<const wchar_t*>(nullptr)) != 1)
        return bFail("INATable::bHOuvre");
    r.m_bTableOpen = true;
    return true;
}

bool QueryBench::bRunQuery()
{
    Road& r = m_road;
    const std::string& m = m_settings.sMeasure;
    // qt runs no query; the opened table is browsed instead.
    if (m == "qt")
        return bOpenTable();
    // The text and the item list chosen below must match: each measure's items are the columns of
    // its SELECT, looked up in the description from bDescribe.
    const std::wstring text = m == "q4u"   ? kQueryUca
                              : m == "qb"  ? kQueryByKey
                              : m == "qhd" ? kQueryTwins
                              : m == "qhu" ? kQueryUnique
                              : bMemoryMeasure(m) ? kQueryMemory
                                           : kQuery;
    if (!(m == "q4u"   ? bItems(kItemsUca, std::size(kItemsUca))
          : m == "qb"  ? bItems(kItemsByKey, std::size(kItemsByKey))
          : m == "qhd" ? bItems(kItemsTwins, std::size(kItemsTwins))
          : m == "qhu" ? bItems(kItemsUnique, std::size(kItemsUnique))
          : bMemoryMeasure(m) ? bItems(kItemsMemory, std::size(kItemsMemory))
                       : bItems(kItems, std::size(kItems))))
        return false;
    // The qb, qh and hm queries carry WHERE, OVER, ORDER BY or LIMIT, so they go through
    // ParseSelect; the plain q queries get a hand-built parse.
    if (m == "qb" || bHeldMeasure(m) || bMemoryMeasure(m)) {
        // Parsed as the host's SQL module parses it: its WHERE and its
        // ORDER BY too.
        INADataSourceDescription* piDescription = r.m_piDescription;
        // Every table name resolves to the one description from bDescribe, and every item name to
        // that description's item of that name.
        const vxstandin::SqlCatalog catalog{
            [piDescription](const std::wstring&) { return piDescription; },
            [piDescription](const std::wstring&, const std::wstring& sItem) {
                INAItemDescription* piItem = CallSlot<INAItemDescription*>(piDescription, kItemByName, sItem.c_str());
                // The description keeps its item.
                if (piItem != nullptr)
                    CallSlot<unsigned>(piItem, road::kItemExternalRelease);
                return piItem;
            }};
        m_query = std::make_unique<StandinParsedQuery>(vxstandin::ParseSelect(text, catalog));
    } else {
        vxstandin::ParsedQuerySpec spec{.text = text};
        // Position of the table name q: find returns the index of FROM, and adding 5 skips FROM
        // and the space. In kQuery, FROM starts at 39, so nFrom is 44; in kQueryUca it is 45.
        const long nFrom = static_cast<long>(text.find(L"FROM q")) + 5;
        spec.from = {{.name = kTable, .position = {nFrom, nFrom}, .description = r.m_piDescription}};
        // Each item's span is located in the text by the item's own name, as the description
        // returns it.
        for (INAItemDescription* piItem : r.m_items) {
            const wchar_t* pszItem = CallSlot<const wchar_t*>(piItem, road::kItemName);
            spec.items.push_back({.item = pszItem,
                                  .table = kTable,
                                  .position = vxstandin::Span(text, pszItem),
                                  .description = piItem});
        }
        m_query = std::make_unique<StandinParsedQuery>(spec);
    }
    // Execution object built with 0 and an empty name; only q33 passes it to the driver.
    StandinQueryExecution execution(0, L"");
    const unsigned nMode = m == "q4" || m == "q4i" || m == "q4u" ? kAsWritten : 0;
    INATable* piTable = nullptr;
    auto* piContext = static_cast<INAContext*>(&r.m_context);
    auto* piConnection = static_cast<INAConnectionDescription*>(&r.m_connection);
    auto* piQuery = static_cast<ISQLParserInformation*>(m_query.get());
    // q33 calls slot 33 with the execution object and every other query measure calls slot 16;
    // both write the result table into piTable.
    const int bDone = m == "q33" ? CallSlot<int>(r.m_piDriver, kDriverExecuteQueryEx, &piTable, piContext, L"Q",
                                                 piConnection, piQuery, nMode,
                                                 static_cast<const INAQueryExecution*>(&execution))
                                 : CallSlot<int>(r.m_piDriver, kDriverExecuteQuery, &piTable, piContext, L"Q",
                                                 piConnection, piQuery, nMode);
    // Set whatever the call returned, so the road's state covers a failed execution as well as a
    // successful one; m_bTableOpen follows whether a table came back.
    r.m_bContextUsed = true;
    r.m_piTable = piTable;
    r.m_bTableOpen = piTable != nullptr;
    // Success needs both a return of 1 and a table; a 1 with no table still fails.
    return (bDone == 1 && piTable != nullptr) || bFail("INADriver::bHExecuteRequeteSQL");
}

// Takes the table's record buffer, then reads each item into m_values[i], or marks it NULL when
// the record does not define it. It sums every value with nValueSum and hands the buffer back; the
// sums are added before the hand-back is checked.
bool QueryBench::bReadRecord(uint64_t* pnChecksum)
{
    Road& r = m_road;
    auto* piContext = static_cast<INAContext*>(&r.m_context);
    CNAQFRecord* pclRecord = nullptr;
    if (CallSlot<int>(r.m_piTable, road::kTableGetRecord, piContext, &pclRecord) != 1 || pclRecord == nullptr)
        return bFail("INATable::bGetRecord");
    for (size_t i = 0; i < r.m_items.size(); ++i) {
        CAny& value = m_values[i];
        if (CallSlot<int>(pclRecord, road::kRecordDefined, static_cast<const INAItemDescription*>(r.m_items[i]), 0u))
            CallSlot<void>(pclRecord, road::kRecordGetValue, &value,
                           static_cast<const INAItemDescription*>(r.m_items[i]), 0);
        else
            value.SetNull();
        *pnChecksum += nValueSum(value);
    }
    return CallSlot<int>(r.m_piTable, road::kTableSetRecord, piContext, pclRecord) == 1 ||
           bFail("INATable::bSetRecord");
}

// The caller has already positioned the table on the first record, so the first pass only checks
// whether the table is out; each later pass first reads the next record by pszItem.
bool QueryBench::bReadAll(const wchar_t* pszItem, uint64_t* pnRows, uint64_t* pnChecksum)
{
    Road& r = m_road;
    auto* piContext = static_cast<INAContext*>(&r.m_context);
    // From the first record, already read.
    for (bool bFirst = true;; bFirst = false) {
        eNA_LOCKTYPE eLock = road::kLock;
        if (!bFirst && CallSlot<int>(r.m_piTable, road::kTableRead, piContext, pszItem, road::kNext, road::kFetchOne,
                                     road::kLock, &eLock, road::kNoFlags) != 1)
            return bFail("INATable::bHLitxxx");
        int bOut = -1;
        if (CallSlot<int>(r.m_piTable, road::kTableOut, piContext, pszItem, &bOut) != 1)
            return bFail("INATable::bHEnDehors");
        // Being out ends the loop with success; rows are counted only after a record has been
        // read.
        if (bOut)
            return true;
        if (!bReadRecord(pnChecksum))
            return false;
        ++*pnRows;
    }
}

// Never inlined: a profiler finds the measure under this name.
[[gnu::noinline]] bool QueryBench::bCountedRun(const wchar_t* pszItem, vxbench::Window* pFirst, uint64_t* pnRows,
                                               uint64_t* pnChecksum)
{
    // The FIRST window covers bRunQuery and the first read only; a failure in either still stops
    // the window before returning.
    Road& r = m_road;
    pFirst->Start();
    bool bOk = bRunQuery();
    // The first record: the query's execution and the first read.
    if (bOk) {
        eNA_LOCKTYPE eLock = road::kLock;
        // This read positions the table on its first record for bReadAll, which uses that record
        // before it reads again.
        bOk = CallSlot<int>(r.m_piTable, road::kTableRead, static_cast<INAContext*>(&r.m_context), pszItem,
                            road::kFirst, road::kFetchOne, road::kLock, &eLock, road::kNoFlags) == 1 ||
              bFail("INATable::bHLitxxx (first)");
    }
    pFirst->Stop();
    return bOk && bReadAll(pszItem, pnRows, pnChecksum);
}

// With bFilter, limits pszItem to 0 through 2000000000 before the read, as hmf does on a; the row
// count of this read is kept locally and dropped.
bool QueryBench::bReadAgain(const wchar_t* pszItem, bool bFilter, uint64_t* pnChecksum)
{
    Road& r = m_road;
    auto* piContext = static_cast<INAContext*>(&r.m_context);
    if (bFilter) {
        CAny low;
        CAny high;
        low.SetI4(0);
        high.SetI4(2000000000);
        if (CallSlot<int>(r.m_piTable, road::kTableFilter, piContext, pszItem, &low, 1, &high, 1,
                          static_cast<ISQLParserInformation*>(nullptr)) != 1)
            return bFail("INATable::bHFiltre");
    }
    eNA_LOCKTYPE eLock = road::kLock;
    if (CallSlot<int>(r.m_piTable, road::kTableRead, piContext, pszItem, road::kFirst, road::kFetchOne, road::kLock,
                      &eLock, road::kNoFlags) != 1)
        return bFail("INATable::bHLitxxx (first, again)");
    uint64_t nRows = 0;
    return bReadAll(pszItem, &nRows, pnChecksum);
}

int QueryBench::nRun()
{
    Road& r = m_road;
    // Set on the connection before the road starts and connects.
    r.m_connection.SetDefaultCacheSize(-2);
    // Short-circuits: no connection is opened if the start fails, and no description is taken
    // without a connection.
    bool bOk = r.bLoadAndStart() && r.bOpenConnection() && bDescribe();
    // Six values, the length of the longest item list (kItemsByKey), so every measure's m_items
    // fits m_values index by index.
    m_values.resize(std::size(kItemsByKey));
    uint64_t nRows = 0, nChecksum = 0;
    vxbench::Window first, whole;
    const std::string& m = m_settings.sMeasure;
    // Browse item for the counted run; the empty text, used for q0, q33, q4, qb and the hm
    // measures, reads without an item.
    const wchar_t* pszItem = m == "q4i"            ? L"name"
                             : m == "q4u"          ? L"uname"
                             : m == "qt"           ? L"id"
                             : bHeldMeasure(m)     ? L"w"
                                                   : L"";
    if (bOk) {
        whole.Start();
        // The whole window also spans the second read of hma, hmb, hmi and hmf, but that read's
        // checksum goes to nAgain and is not printed.
        bOk = bCountedRun(pszItem, &first, &nRows, &nChecksum);
        if (bOk && (m == "hma" || m == "hmb" || m == "hmi" || m == "hmf")) {
            uint64_t nAgain = 0;
            // hmi browses by s, hmb by b, and hma and hmf by a; only hmf filters.
            bOk = bReadAgain(m == "hmi" ? L"s" : m == "hmb" ? L"b" : L"a", m == "hmf", &nAgain);
        }
        whole.Stop();
    }
    // RESULT and FIRST print only on success; PEAK prints either way.
    if (bOk) {
        vxbench::PrintResult(m_settings.sMeasure.c_str(), 1, whole, nRows, nChecksum);
        std::printf("FIRST %s %.6f\n", m_settings.sMeasure.c_str(), first.dWall());
    }
    m_values.clear();
    // The peak before the teardown gives anything back.
    vxbench::PrintPeak(m_settings.sMeasure.c_str());
    (void)r.bTeardown(false);
    // 0 on success and 1 on any failure; main's usage and environment errors return 2 instead.
    return bOk ? 0 : 1;
}

int main(int argc, char** argv)
{
    // Exactly three arguments are expected: driver path, host library path and measure. Any other
    // count leaves the measure empty, which falls to the usage text.
    const std::string sMeasure = argc == 4 ? argv[3] : "";
    if (sMeasure != "q0" && sMeasure != "q33" && sMeasure != "q4" && sMeasure != "q4i" && sMeasure != "q4u" &&
        sMeasure != "qb" && sMeasure != "qt" && !bHeldMeasure(sMeasure) && !bMemoryMeasure(sMeasure)) {
        std::fprintf(stderr,
                     "usage: query_bench <vxmysql.so> <libstandin_host.so> q0|q33|q4|q4i|q4u|qb|qt|qhd|qhu|hm|hma|hmb|hmi|hmf\n");
        return 2;
    }
    RoadSettings settings;
    // Only the block-read measures set a cache size of kBlockRows, 100 rows; the others keep the
    // default of RoadSettings.
    if (sMeasure == "qb" || sMeasure == "qt")
        settings.nCacheSize = kBlockRows;
    settings.sDriverPath = argv[1];
    settings.sHostPath = argv[2];
    const auto Environment = [](const char* pszName) {
        const char* psz = std::getenv(pszName);
        return std::string(psz != nullptr ? psz : "");
    };
    // Socket, user and database must be set; the password may be empty.
    settings.sSocket = Environment("VX_MARIADB_SOCKET");
    settings.sUser = Environment("VX_MARIADB_USER");
    settings.sPassword = Environment("VX_MARIADB_PASSWORD");
    settings.sDatabase = Environment("VX_MARIADB_DATABASE");
    if (settings.sSocket.empty() || settings.sUser.empty() || settings.sDatabase.empty()) {
        std::fprintf(stderr, "query_bench: no server: set the assignments of scripts/mariadb start\n");
        return 2;
    }
    // road lives until nRun returns, which covers the bench's reference to it.
    Road road(std::move(settings));
    return QueryBench(road, QueryBenchSettings{sMeasure}).nRun();
}
