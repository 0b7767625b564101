#pragma once

// Runs one case against the server and judges every answer: the table and
// its shadow (the same CREATE and rows) made by the admin client, the
// host's steps through the driver, each read against the server's own
// answer to the same question (the same SQL's rows, in its order and
// collation, its = and LIKE), every item of each record read against the
// server's row in the form its item holds, each write against the same change made on
// the shadow by SQL in a transaction (kept when the host's write is done,
// rolled back when the driver refused it in a way it documents), the two
// tables then compared byte for byte. Every answer 0 must carry an error
// the host can read.
#include <map>
#include <string>

#include "tests/differential/diff_case.h"
#include "tests/differential/diff_host.h"
#include "tests/support/raw_client.h"

namespace diff {

struct Coverage
{
    std::map<std::string, long> ops;
    std::map<std::string, long> kinds;
    std::map<std::string, long> sources;
    std::map<std::string, long> connections;
    std::map<std::string, long> refusals;
    // Steps that did not reach the driver, by why.
    std::map<std::string, long> skipped;
    // Writes drawn, and those that reached the driver, by kind.
    std::map<std::string, long> drawn;
    std::map<std::string, long> sent;
    long nValues = 0;  // items of the host's records compared with the server's
    long nCases = 0;
    long nSkipped = 0;  // cases the server or the stand-in parser refused to set up
};

struct Outcome
{
    bool bFailed = false;
    bool bSkipped = false;
    int nStep = -1;  // the failing step's index, when a step failed
    std::string sWhy;
};

// Whether the server, as the client library reports it, returns the row an
// add stored (MariaDB 10.5 on): a run through the client library that
// reports another server's version (VX_WRAPPED_SERVER_VERSION) may say not.
bool bServerReturnsRows();

class Runner
{
public:
    // pTcpClient: the oracle's session over TCP, which alone sees the
    // host's sessions over TCP in the server's process list (the accounts
    // differ by host); null where it could not connect.
    Runner(Host& host, vxtest::RawClient& client, vxtest::RawClient* pTcpClient = nullptr)
        : m_host(host), m_client(client), m_pTcpClient(pTcpClient)
    {
    }

    // One run of the case; coverage counted when given.
    Outcome Run(const Case& c, Coverage* pCoverage);

private:
    Host& m_host;
    vxtest::RawClient& m_client;
    vxtest::RawClient* m_pTcpClient;
    long m_nTables = 0;
};

}  // namespace diff
