// The raw client loops the driver is measured against: a scan of the whole
// table (a), the same scan with each value converted by a converter chosen
// once per column (c), key look-ups one SELECT each, untyped (h) and typed
// (h-t), and the writes of the write table (u): its first rows read in one
// SELECT, then one UPDATE by key per row setting qty to one more modulo
// 1000, the rows and the checksum (the sum of the keys) as the host's write
// measure counts them. Each measure runs twice on one connection; both runs
// print a RESULT line, the harness counts the second.
//   raw_loops a|c|h|h-t|u [--rows N] [--lookups N]
// The server comes from the assignments of scripts/mariadb start in the
// environment (VX_MARIADB_SOCKET, _USER, _PASSWORD, _DATABASE).
#include <mysql.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/driver/bench_checksum.h"

namespace {

using vxbench::LookupIds;
using vxbench::Window;

// Converter chosen per column by Converters; Convert switches on it for every value.
enum class Kind { Integer, Decimal, DateTime, Date, Text };

// Two digits of a date or time text.
int Two(const char* p)
{
    // Expects p[0] and p[1] to be ASCII digits, e.g. "07" gives 7.
    return (p[0] - '0') * 10 + (p[1] - '0');
}

// The converted record of one row, reused from row to row.
struct Record
{
    // Each vector is indexed by column and sized by ReadRows; a column uses only the slot of its
    // kind.
    std::vector<long long> integers;
    std::vector<double> reals;
    std::vector<std::string> texts;
    std::vector<bool> nulls;
};

// One converter per column, chosen from the field's type.
std::vector<Kind> Converters(MYSQL_RES* pResult)
{
    // Every integer type maps to Integer, decimals and floats to Decimal, DATETIME and TIMESTAMP
    // to DateTime, and DATE to Date; any other type, text or not, maps to Text.
    std::vector<Kind> kinds;
    const unsigned nFields = mysql_num_fields(pResult);
    MYSQL_FIELD* pFields = mysql_fetch_fields(pResult);
    for (unsigned i = 0; i < nFields; ++i) {
        switch (pFields[i].type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONGLONG: kinds.push_back(Kind::Integer); break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: kinds.push_back(Kind::Decimal); break;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: kinds.push_back(Kind::DateTime); break;
        case MYSQL_TYPE_DATE: kinds.push_back(Kind::Date); break;
        default: kinds.push_back(Kind::Text); break;
        }
    }
    return kinds;
}

// Converts one row into the record; its typed checksum.
uint64_t Convert(const std::vector<Kind>& kinds, MYSQL_ROW row, const unsigned long* pLengths, Record* pRecord)
{
    uint64_t nSum = 0;
    for (size_t i = 0; i < kinds.size(); ++i) {
        // A NULL adds 1 to the sum and leaves the column's converted slot as it was.
        pRecord->nulls[i] = row[i] == nullptr;
        if (row[i] == nullptr) {
            nSum += 1;
            continue;
        }
        const char* p = row[i];
        switch (kinds[i]) {
        case Kind::Integer:
            pRecord->integers[i] = std::strtoll(p, nullptr, 10);
            // Negative values wrap modulo 2^64 in the sum.
            nSum += static_cast<uint64_t>(pRecord->integers[i]);
            break;
        case Kind::Decimal:
            pRecord->reals[i] = std::strtod(p, nullptr);
            // Truncated toward zero before summing, so 12.75 adds 12.
            nSum += static_cast<uint64_t>(static_cast<long long>(pRecord->reals[i]));
            break;
        case Kind::DateTime:
            // YYYY-MM-DD HH:MM:SS
            if (pLengths[i] >= 19) {
                const int nDay = Two(p + 8), nSecond = Two(p + 17);
                pRecord->integers[i] = ((std::atoi(p) * 100LL + Two(p + 5)) * 100 + nDay) * 1000000LL +
                                       Two(p + 11) * 10000 + Two(p + 14) * 100 + nSecond;
                nSum += static_cast<uint64_t>(nDay + nSecond);
            }
            break;
        case Kind::Date:
            // Packed as YYYYMMDD; only the day is summed, and a text shorter than 10 characters
            // adds nothing.
            if (pLengths[i] >= 10) {
                const int nDay = Two(p + 8);
                pRecord->integers[i] = (std::atoi(p) * 100LL + Two(p + 5)) * 100 + nDay;
                nSum += static_cast<uint64_t>(nDay);
            }
            break;
        case Kind::Text:
            // The text is copied into the reused string before it is summed.
            pRecord->texts[i].assign(p, pLengths[i]);
            nSum += vxbench::Utf8Text(pRecord->texts[i].data(), pRecord->texts[i].size());
            break;
        }
    }
    return nSum;
}

// Sums each value by the raw rule of bench_checksum.h, without converting anything.
uint64_t RawRow(MYSQL_ROW row, const unsigned long* pLengths, unsigned nFields)
{
    uint64_t nSum = 0;
    for (unsigned i = 0; i < nFields; ++i)
        nSum += vxbench::RawValue(row[i], pLengths[i]);
    return nSum;
}

struct Counts
{
    uint64_t nRows = 0;
    uint64_t nChecksum = 0;
};

// Prints the client's error number and text under pszWhat and always returns false.
bool bFail(MYSQL* pConnection, const char* pszWhat)
{
    std::fprintf(stderr, "raw_loops: %s: %u %s\n", pszWhat, mysql_errno(pConnection), mysql_error(pConnection));
    return false;
}

// Reads every row of the stored result, raw or typed.
void ReadRows(MYSQL_RES* pResult, bool bTyped, Record* pRecord, Counts* pCounts)
{
    // Converters and record sizes are set once per result, not once per row; the untyped path
    // leaves the record untouched.
    const unsigned nFields = mysql_num_fields(pResult);
    std::vector<Kind> kinds;
    if (bTyped) {
        kinds = Converters(pResult);
        pRecord->integers.resize(nFields);
        pRecord->reals.resize(nFields);
        pRecord->texts.resize(nFields);
        pRecord->nulls.resize(nFields);
    }
    // Rows come from a stored result, so every row is already held by the client.
    while (MYSQL_ROW row = mysql_fetch_row(pResult)) {
        const unsigned long* pLengths = mysql_fetch_lengths(pResult);
        pCounts->nChecksum += bTyped ? Convert(kinds, row, pLengths, pRecord) : RawRow(row, pLengths, nFields);
        ++pCounts->nRows;
    }
}

bool bQuery(MYSQL* pConnection, const char* pszSQL, size_t nLength, bool bTyped, Record* pRecord, Counts* pCounts)
{
    // The whole result is stored, read and freed within this call; a failed query or store returns
    // false before any row is counted.
    if (mysql_real_query(pConnection, pszSQL, nLength) != 0)
        return bFail(pConnection, "query");
    MYSQL_RES* pResult = mysql_store_result(pConnection);
    if (pResult == nullptr)
        return bFail(pConnection, "store result");
    ReadRows(pResult, bTyped, pRecord, pCounts);
    mysql_free_result(pResult);
    return true;
}

bool bScan(MYSQL* pConnection, bool bTyped, Counts* pCounts)
{
    Record record;
    // Each run builds a fresh Record, so its vectors are sized again from the scan's result.
    static const char kSelect[] = "SELECT * FROM t";
    return bQuery(pConnection, kSelect, sizeof kSelect - 1, bTyped, &record, pCounts);
}

bool bLookups(MYSQL* pConnection, bool bTyped, uint64_t nRows, int nLookups, Counts* pCounts)
{
    Record record;
    // Lookup ids come from LookupIds over nRows. Every lookup is its own query and stored result,
    // and rows and sums accumulate across them.
    LookupIds ids(nRows);
    // 64 bytes hold the 25-character prefix plus any int, at most 11 characters.
    char szSQL[64];
    for (int i = 0; i < nLookups; ++i) {
        const int n = std::snprintf(szSQL, sizeof szSQL, "SELECT * FROM t WHERE id=%d", ids.nNext());
        if (!bQuery(pConnection, szSQL, static_cast<size_t>(n), bTyped, &record, pCounts))
            return false;
    }
    return true;
}

bool bUpdates(MYSQL* pConnection, int nWrites, Counts* pCounts)
{
    char szSQL[96];
    // Reads the first nWrites keys and quantities in key order, then frees the result before the
    // first UPDATE.
    int n = std::snprintf(szSQL, sizeof szSQL, "SELECT id, qty FROM tw ORDER BY id LIMIT %d", nWrites);
    if (mysql_real_query(pConnection, szSQL, static_cast<size_t>(n)) != 0)
        return bFail(pConnection, "query");
    MYSQL_RES* pResult = mysql_store_result(pConnection);
    if (pResult == nullptr)
        return bFail(pConnection, "store result");
    std::vector<std::pair<long long, long long>> rows;
    while (MYSQL_ROW row = mysql_fetch_row(pResult))
        rows.emplace_back(std::strtoll(row[0], nullptr, 10), row[1] != nullptr ? std::strtoll(row[1], nullptr, 10) : 0);
    mysql_free_result(pResult);
    // The second run reads the quantities that the first run wrote and moves each one up again.
    for (const auto& [nKey, nQuantity] : rows) {
        // qty moves one up modulo 1000, e.g. 999 becomes 0. The new value never equals the stored
        // one, so under the connection's flags of 0 a matched row counts as changed.
        n = std::snprintf(szSQL, sizeof szSQL, "UPDATE tw SET qty=%lld WHERE id=%lld", (nQuantity + 1) % 1000, nKey);
        if (mysql_real_query(pConnection, szSQL, static_cast<size_t>(n)) != 0)
            return bFail(pConnection, "update");
        // Any count other than one row stops the measure with failure.
        if (mysql_affected_rows(pConnection) != 1) {
            std::fprintf(stderr, "raw_loops: the UPDATE of id %lld changed no row\n", nKey);
            return false;
        }
        ++pCounts->nRows;
        // The checksum of a write is its key.
        pCounts->nChecksum += static_cast<uint64_t>(nKey);
    }
    return true;
}

const char* Environment(const char* pszName)
{
    const char* psz = std::getenv(pszName);
    return psz != nullptr ? psz : "";
}

int Usage()
{
    // Exit status 2 marks bad arguments, apart from the connection and run failures, which return
    // 1.
    std::fprintf(stderr, "usage: raw_loops a|c|h|h-t|u [--rows N] [--lookups N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string sMeasure = argv[1];
    if (sMeasure != "a" && sMeasure != "c" && sMeasure != "h" && sMeasure != "h-t" && sMeasure != "u")
        return Usage();
    // Defaults are a million rows for the lookup range and 10000 lookups; for u, nLookups is the
    // number of writes, and nRows is used only by the lookups.
    long nRows = 1000000, nLookups = 10000;
    // Options come in name-value pairs, and each value must be a whole number from 1 to 100000000,
    // e.g. --rows 500.
    for (int i = 2; i + 1 < argc; i += 2) {
        char* pszEnd = nullptr;
        const long n = std::strtol(argv[i + 1], &pszEnd, 10);
        if (*pszEnd != '\0' || n < 1 || n > 100000000)
            return Usage();
        if (std::strcmp(argv[i], "--rows") == 0)
            nRows = n;
        else if (std::strcmp(argv[i], "--lookups") == 0)
            nLookups = n;
        else
            return Usage();
    }
    // An odd argc leaves a name with no value, e.g. raw_loops a --rows, which the loop above
    // skipped.
    if (argc % 2 != 0)
        return Usage();

    MYSQL* pConnection = mysql_init(nullptr);
    if (pConnection == nullptr)
        return 1;
    mysql_options(pConnection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // Connects to localhost through the socket from the environment; a failed connect closes the
    // handle before exiting with 1.
    if (mysql_real_connect(pConnection, "localhost", Environment("VX_MARIADB_USER"),
                           Environment("VX_MARIADB_PASSWORD"), Environment("VX_MARIADB_DATABASE"), 0,
                           Environment("VX_MARIADB_SOCKET"), 0) == nullptr) {
        bFail(pConnection, "connect");
        mysql_close(pConnection);
        return 1;
    }
    // c and h-t convert values; a and c scan the table.
    const bool bTyped = sMeasure == "c" || sMeasure == "h-t";
    const bool bScanMeasure = sMeasure == "a" || sMeasure == "c";
    int nStatus = 0;
    // Two runs on one connection; a failed first run skips the second.
    for (int nIteration = 1; nIteration <= 2 && nStatus == 0; ++nIteration) {
        Counts counts;
        Window window;
        window.Start();
        const bool bOk = bScanMeasure      ? bScan(pConnection, bTyped, &counts)
                         : sMeasure == "u" ? bUpdates(pConnection, static_cast<int>(nLookups), &counts)
                                           : bLookups(pConnection, bTyped, static_cast<uint64_t>(nRows),
                                                      static_cast<int>(nLookups), &counts);
        window.Stop();
        if (!bOk)
            nStatus = 1;
        else
            vxbench::PrintResult(sMeasure.c_str(), nIteration, window, counts.nRows, counts.nChecksum);
    }
    mysql_close(pConnection);
    // PEAK prints once, after both runs and the close.
    vxbench::PrintPeak(sMeasure.c_str());
    return nStatus;
}
