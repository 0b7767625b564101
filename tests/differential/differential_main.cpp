// The differential test: random tables and random host sequences through
// the built vxmysql.so, every answer judged against the server's own (see
// diff_runner.h), each failing case shrunk to the fewest rows, columns and
// steps that still fail and printed with the line that replays it.
//
//   differential --server-env FILE [--seeds 1,2,3 | --seed S] [--cases N]
//                [--minutes M] [--replay S:I[:KEEP]] [--open-faults]
//                [--new-steps P] [--driver SO --host SO]
//
// FILE holds the assignments scripts/mariadb start prints. Each seed runs
// N cases (index 0 to N-1), or, without --cases, cases for its share of M
// minutes (M split evenly among the seeds); with both, M only caps the run. --open-faults also draws
// exact twins in place of rows, and unique keys' NULLs at random (shapes
// the fixed seeds leave as they were). --new-steps P draws, in P percent
// of the cases, the steps of a record's state and the query texts held
// whole (docs/differential.md): 25 by default, 0 for a replay unless given
// (a replay line names it when its run had it). The last line is the tally,
// "differential: N passed, M failed"; the exit status is 0 when no case
// failed and at least one ran.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/differential/diff_case.h"
#include "tests/differential/diff_host.h"
#include "tests/differential/diff_runner.h"
#include "tests/support/client_wrapper.h"
#include "tests/support/raw_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// A driver call that never returns must not hold the run: a watchdog ends
// the process, naming the case, once no case has ended for this long.
constexpr int kHangSeconds = 300;
std::atomic<int64_t> g_nLastProgress{0};
std::mutex g_caseMutex;
std::string g_sCurrentCase;

int64_t nNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
}

// A failure's text as printed: a binary value written in it (a zero byte
// would end the line there) shows its control bytes as \xNN.
std::string Printable(const std::string& s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 && c != '\n' && c != '\t') {
            out += "\\x";
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

void Progress(const std::string& sCase)
{
    g_nLastProgress = nNow();
    std::lock_guard<std::mutex> lock(g_caseMutex);
    g_sCurrentCase = sCase;
}

void StartWatchdog()
{
    g_nLastProgress = nNow();
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            if (nNow() - g_nLastProgress.load() < kHangSeconds)
                continue;
            std::lock_guard<std::mutex> lock(g_caseMutex);
            std::printf("FAILED: %s: a call of the driver has not returned for %d s\n"
                        "differential: the run is ended, the case unshrunk; replay it with --replay\n",
                        g_sCurrentCase.c_str(), kHangSeconds);
            std::fflush(stdout);
            std::_Exit(3);
        }
    }).detach();
}

struct Options
{
    std::string sServerEnv;
    std::string sDriver = VX_DRIVER_PATH;
    std::string sHost = VX_STANDIN_HOST_PATH;
    std::vector<uint64_t> seeds;
    long nCases = -1;
    double dMinutes = -1;
    bool bReplay = false;
    uint64_t nReplaySeed = 0;
    int nReplayIndex = 0;
    diff::Keep replayKeep;
    int nShrinkRuns = 250;
    bool bOpenFaults = false;
    int nNewSteps = -1;  // not given
};

// The share of cases that draw the new steps when --new-steps is not given:
// a run draws them, a replay line found before them draws its case as it
// was found.
constexpr int kNewStepsByDefault = 25;

int Usage()
{
    std::fprintf(stderr,
                 "usage: differential --server-env FILE [--seeds S,S,.. | --seed S] [--cases N] [--minutes M]\n"
                 "                    [--replay SEED:INDEX[:KEEP]] [--open-faults] [--new-steps P] [--shrink-runs N]\n"
                 "                    [--driver SO] [--host SO]\n");
    return 2;
}

bool bNumber(const char* psz, uint64_t nMax, uint64_t* pn)
{
    if (psz == nullptr || *psz < '0' || *psz > '9' || std::strlen(psz) > 19)
        return false;
    char* pszEnd = nullptr;
    const unsigned long long n = std::strtoull(psz, &pszEnd, 10);
    if (*pszEnd != '\0' || n > nMax)
        return false;
    *pn = n;
    return true;
}

bool bParseReplay(const std::string& s, Options* pOptions)
{
    const size_t nColon = s.find(':');
    if (nColon == std::string::npos)
        return false;
    const size_t nSecond = s.find(':', nColon + 1);
    uint64_t nSeed = 0, nIndex = 0;
    if (!bNumber(s.substr(0, nColon).c_str(), ~0ULL >> 1, &nSeed) ||
        !bNumber(s.substr(nColon + 1, nSecond == std::string::npos ? std::string::npos : nSecond - nColon - 1).c_str(),
                 1000000000, &nIndex))
        return false;
    pOptions->bReplay = true;
    pOptions->nReplaySeed = nSeed;
    pOptions->nReplayIndex = static_cast<int>(nIndex);
    return nSecond == std::string::npos || diff::bParseKeep(s.substr(nSecond + 1), &pOptions->replayKeep);
}

bool bParse(int argc, char** argv, Options* pOptions)
{
    for (int i = 1; i < argc; ++i) {
        const std::string sArg = argv[i];
        if (sArg == "--open-faults") {
            pOptions->bOpenFaults = true;
            continue;
        }
        const char* pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
        uint64_t n = 0;
        if (pszValue == nullptr)
            return false;
        ++i;
        if (sArg == "--server-env") {
            pOptions->sServerEnv = pszValue;
        } else if (sArg == "--driver") {
            pOptions->sDriver = pszValue;
        } else if (sArg == "--host") {
            pOptions->sHost = pszValue;
        } else if (sArg == "--seed" && bNumber(pszValue, ~0ULL >> 1, &n)) {
            pOptions->seeds = {n};
        } else if (sArg == "--seeds") {
            std::istringstream in(pszValue);
            std::string sSeed;
            pOptions->seeds.clear();
            while (std::getline(in, sSeed, ','))
                if (!bNumber(sSeed.c_str(), ~0ULL >> 1, &n))
                    return false;
                else
                    pOptions->seeds.push_back(n);
        } else if (sArg == "--cases" && bNumber(pszValue, 100000000, &n)) {
            pOptions->nCases = static_cast<long>(n);
        } else if (sArg == "--minutes" && bNumber(pszValue, 100000, &n)) {
            pOptions->dMinutes = static_cast<double>(n);
        } else if (sArg == "--new-steps" && bNumber(pszValue, 100, &n)) {
            pOptions->nNewSteps = static_cast<int>(n);
        } else if (sArg == "--shrink-runs" && bNumber(pszValue, 100000, &n)) {
            pOptions->nShrinkRuns = static_cast<int>(n);
        } else if (sArg == "--replay") {
            if (!bParseReplay(pszValue, pOptions))
                return false;
        } else {
            return false;
        }
    }
    if (pOptions->seeds.empty())
        pOptions->seeds = {1};
    if (pOptions->nNewSteps < 0)
        pOptions->nNewSteps = pOptions->bReplay ? 0 : kNewStepsByDefault;
    return !pOptions->sServerEnv.empty();
}

std::vector<int> Indexes(size_t n)
{
    std::vector<int> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<int>(i));
    return out;
}

// The smallest cut of the drawn case that still fails: steps after the
// failing one dropped, then halves and single steps, rows and columns
// while a run still fails, within a budget of runs.
diff::Keep Shrink(diff::Runner& runner, const diff::Case& drawn, const diff::Outcome& first, int nBudget,
                  diff::Outcome* pLast)
{
    diff::Keep keep;
    keep.all = false;
    keep.rows = Indexes(drawn.rows.size());
    keep.columns = Indexes(drawn.columns.size());
    keep.steps = Indexes(first.nStep >= 0 ? static_cast<size_t>(first.nStep) + 1 : drawn.steps.size());
    *pLast = first;
    int nRuns = 0;
    auto bStillFails = [&](const diff::Keep& trial) {
        if (nRuns >= nBudget)
            return false;
        ++nRuns;
        g_nLastProgress = nNow();
        const diff::Outcome outcome = runner.Run(diff::Cut(drawn, trial), nullptr);
        if (!outcome.bFailed)
            return false;
        *pLast = outcome;
        return true;
    };
    // The case cut after the failing step must still fail.
    if (!bStillFails(keep)) {
        keep.steps = Indexes(drawn.steps.size());
        *pLast = first;
    }
    for (bool bProgress = true; bProgress && nRuns < nBudget;) {
        bProgress = false;
        for (std::vector<int>* pList : {&keep.steps, &keep.rows, &keep.columns}) {
            for (size_t nChunk = pList->size() / 2; nChunk >= 1; nChunk /= 2) {
                for (size_t nAt = 0; nAt + nChunk <= pList->size();) {
                    diff::Keep trial = keep;
                    std::vector<int>& list = pList == &keep.steps ? trial.steps
                                             : pList == &keep.rows ? trial.rows
                                                                   : trial.columns;
                    list.erase(list.begin() + static_cast<long>(nAt), list.begin() + static_cast<long>(nAt + nChunk));
                    if (bStillFails(trial)) {
                        keep = trial;
                        bProgress = true;
                    } else {
                        nAt += nChunk;
                    }
                }
            }
        }
    }
    return keep;
}

void PrintCounts(const char* pszTitle, const std::map<std::string, long>& counts)
{
    std::printf("%s:\n", pszTitle);
    if (counts.empty())
        std::printf("  (none)\n");
    for (const auto& [sName, n] : counts)
        std::printf("  %-48s %ld\n", sName.c_str(), n);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!bParse(argc, argv, &options))
        return Usage();
    std::ifstream file(options.sServerEnv);
    if (!file) {
        std::fprintf(stderr, "differential: no server file %s\n", options.sServerEnv.c_str());
        return 2;
    }
    std::string sWhy;
    const auto server =
        vxtest::ParseMariadbAssignments(std::string(std::istreambuf_iterator<char>(file), {}), &sWhy);
    if (!server || !vxtest::RawClientLibraryLoaded(&sWhy)) {
        std::fprintf(stderr, "differential: %s\n", sWhy.c_str());
        return 2;
    }
    vxtest::RawClient client;
    const std::string sDatabase = server->sPrefix + "diff_" + std::to_string(getpid());
    if (!client.bConnect(*server, server->user, vxtest::MariadbRoute::Socket) ||
        !client.bExecute("CREATE DATABASE " + sDatabase) || !client.bExecute("USE " + sDatabase)) {
        std::fprintf(stderr, "differential: the scratch database: %s\n", client.sError().c_str());
        return 1;
    }
    diff::Host host;
    diff::ServerSettings settings{options.sDriver, options.sHost, server->sSocket, server->nPort,
                                  server->user.sUser, server->user.sPassword, sDatabase};
    if (!host.bStart(settings, &sWhy)) {
        std::fprintf(stderr, "differential: %s\n", sWhy.c_str());
        (void)client.bExecute("DROP DATABASE " + sDatabase);
        return 1;
    }
    // The host's sessions over TCP are seen in the process list only by a
    // session of the same account: the oracle's own over TCP.
    vxtest::RawClient tcpClient;
    const bool bTcpClient = tcpClient.bConnect(*server, server->user, vxtest::MariadbRoute::Tcp, sDatabase);
    diff::Runner runner(host, client, bTcpClient ? &tcpClient : nullptr);
    diff::Coverage coverage;
    StartWatchdog();
    long nPassed = 0, nFailed = 0;
    const auto start = Clock::now();
    auto bTimeLeft = [&] {
        return options.dMinutes < 0 ||
               std::chrono::duration<double>(Clock::now() - start).count() < options.dMinutes * 60.0;
    };
    auto RunOne = [&](uint64_t nSeed, int nIndex, const diff::Keep& keep) {
        Progress("seed " + std::to_string(nSeed) + ", case " + std::to_string(nIndex) + " (" +
                 std::to_string(nSeed) + ":" + std::to_string(nIndex) + ")");
        const diff::Case drawn = diff::Draw(nSeed, nIndex, options.bOpenFaults, options.nNewSteps);
        const diff::Case c = diff::Cut(drawn, keep);
        const diff::Outcome outcome = runner.Run(c, &coverage);
        if (outcome.bSkipped)
            return;
        if (!outcome.bFailed) {
            ++nPassed;
            return;
        }
        ++nFailed;
        std::printf("FAILED: seed %llu, case %d: %s\n", static_cast<unsigned long long>(nSeed), nIndex,
                    Printable(outcome.sWhy).c_str());
        std::fflush(stdout);
        diff::Keep shrunk = keep;
        diff::Outcome last = outcome;
        if (keep.all)
            shrunk = Shrink(runner, drawn, outcome, options.nShrinkRuns, &last);
        const diff::Case small = diff::Cut(drawn, shrunk);
        std::printf("  shrunk to %zu rows, %zu columns, %zu steps; it fails with %s\n", small.rows.size(),
                    small.columns.size(), small.steps.size(), Printable(last.sWhy).c_str());
        const std::string sAsServer =
            vxtest::WrappedServerVersion().empty() ? "" : " --as-server " + vxtest::WrappedServerVersion();
        const std::string sNewSteps =
            options.nNewSteps > 0 ? " --new-steps " + std::to_string(options.nNewSteps) : std::string();
        std::printf("  replay: scripts/differential%s%s%s --replay '%llu:%d%s%s'\n",
                    options.bOpenFaults ? " --open-faults" : "", sAsServer.c_str(), sNewSteps.c_str(),
                    static_cast<unsigned long long>(nSeed), nIndex,
                    shrunk.all ? "" : ":", diff::KeepText(shrunk).c_str());
        std::printf("%s", diff::Describe(small).c_str());
        std::fflush(stdout);
    };
    if (options.bReplay) {
        RunOne(options.nReplaySeed, options.nReplayIndex, options.replayKeep);
    } else {
        // Without a count of cases each seed takes its share of the time:
        // the i-th runs until i + 1 shares have passed.
        const double dShare = options.dMinutes * 60.0 / static_cast<double>(options.seeds.size());
        for (size_t nSeedAt = 0; nSeedAt < options.seeds.size(); ++nSeedAt) {
            const double dUntil = dShare * static_cast<double>(nSeedAt + 1);
            auto bSeedTimeLeft = [&] {
                return options.nCases >= 0 ? bTimeLeft()
                                           : options.dMinutes < 0 ||
                                                 std::chrono::duration<double>(Clock::now() - start).count() < dUntil;
            };
            for (long n = 0; (options.nCases < 0 || n < options.nCases) && bSeedTimeLeft(); ++n)
                RunOne(options.seeds[nSeedAt], static_cast<int>(n), diff::Keep{});
            if (options.nCases >= 0 && !bTimeLeft())
                break;
        }
    }
    host.End();
    (void)client.bExecute("DROP DATABASE " + sDatabase);

    std::printf("\ncases run: %ld (%ld not set up: the server or the stand-in parser refused them)\n",
                coverage.nCases, coverage.nSkipped);
    PrintCounts("operations", coverage.ops);
    PrintCounts("column kinds", coverage.kinds);
    PrintCounts("sources", coverage.sources);
    PrintCounts("connections", coverage.connections);
    PrintCounts("writes refused as documented", coverage.refusals);
    PrintCounts("steps that did not reach the driver", coverage.skipped);
    std::printf("writes that reached the driver:\n");
    for (const auto& [sKind, nDrawn] : coverage.drawn) {
        const auto it = coverage.sent.find(sKind);
        std::printf("  %-48s sent %ld of %ld drawn\n", sKind.c_str(), it == coverage.sent.end() ? 0L : it->second,
                    nDrawn);
    }
    // The share of the record's steps that reach the driver: a delete
    // then an add, and a record's state.
    long nShareDrawn = 0, nShareSent = 0;
    for (const diff::Op op : {diff::Op::DeleteAdd, diff::Op::RecordState}) {
        const auto itDrawn = coverage.drawn.find(diff::OpName(op));
        const auto itSent = coverage.sent.find(diff::OpName(op));
        nShareDrawn += itDrawn == coverage.drawn.end() ? 0 : itDrawn->second;
        nShareSent += itSent == coverage.sent.end() ? 0 : itSent->second;
    }
    if (nShareDrawn > 0)
        std::printf("delete, then add and record's state together: sent %ld of %ld drawn (%ld%%)\n", nShareSent,
                    nShareDrawn, nShareSent * 100 / nShareDrawn);
    std::printf("values compared: %ld\n", coverage.nValues);
    if (!vxtest::WrappedServerVersion().empty())
        std::printf("the client library reports the server as %s (%s)\n", vxtest::WrappedServerVersion().c_str(),
                    diff::bServerReturnsRows() ? "an add returns the row stored"
                                               : "an add cannot return the row stored");
    std::printf("differential: %ld passed, %ld failed\n", nPassed, nFailed);
    return nFailed == 0 && nPassed > 0 ? 0 : 1;
}
