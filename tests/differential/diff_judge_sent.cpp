// What the host's connections sent the server: each one's last query id, as
// the server's process list shows it (a new id for every statement it
// runs), taken before a call of the driver and compared after it, so that a
// refusal the driver documents as made before anything is sent is seen to
// send nothing. The host's connections are the sessions of the case's
// database but the oracle's own; the process list shows an account its own
// sessions, and the oracle connects with the host's accounts (its session
// over TCP sees the host's sessions over TCP).
#include "tests/differential/diff_case_run.h"

namespace diff {

bool CaseRun::bHostQueries(std::map<long, long>* pIds)
{
    pIds->clear();
    vxtest::RawClient* pClient = &m_client;
    if (m_c.connection.tcp) {
        if (m_pTcpClient == nullptr)
            return false;
        pClient = m_pTcpClient;
    }
    const auto rows = pClient->Query(
        "SELECT ID, QUERY_ID FROM information_schema.PROCESSLIST WHERE DB = DATABASE() AND ID <> CONNECTION_ID()");
    if (!rows)
        return false;
    for (const auto& row : *rows)
        if (row.size() == 2 && row[0] && row[1])
            (*pIds)[std::atol(row[0]->c_str())] = std::atol(row[1]->c_str());
    return true;
}

void CaseRun::NoteHostQueries()
{
    m_bHostQueriesKnown = bHostQueries(&m_hostQueries);
}

bool CaseRun::bNothingSent(const std::string& sWhat)
{
    std::map<long, long> now;
    // A server whose process list has no query ids cannot tell: not judged.
    if (!m_bHostQueriesKnown || !bHostQueries(&now))
        return true;
    m_bHostQueriesKnown = false;
    for (const auto& [nId, nQuery] : now) {
        const auto it = m_hostQueries.find(nId);
        if (it == m_hostQueries.end() || it->second != nQuery)
            return bFail(sWhat + ": refused before anything is sent, yet the host's connection " +
                         std::to_string(nId) + " ran a statement meanwhile (its query id " +
                         (it == m_hostQueries.end() ? std::string("new") : std::to_string(it->second)) + " then " +
                         std::to_string(nQuery) + ")");
    }
    return true;
}

}  // namespace diff
