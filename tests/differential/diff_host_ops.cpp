// The host's calls the generator's further operations make: saved
// positions and their return, a delete by record number, and the
// transaction of the session's connection.
#include "tests/differential/diff_host.h"
#include "tests/host/db/standin_slot_call.h"
#include "tests/host/road/road_slots.h"

namespace diff {
namespace {

using vxstandin::CallSlot;

constexpr long kTableReturnToPosition = 41;  // bHRetourPosition(ctx, id, item buffer, keep, mode)
constexpr long kTableFreePosition = 42;      // bHLiberePosition(ctx, id)
constexpr long kTableSavePosition = 43;      // bHSauvePosition(ctx, item, id*, mode)
constexpr long kDriverTransactionBegin = 18;  // bTransactionBegin(conn, name); then commit, roll back
constexpr unsigned kKeepFilter = 0;
constexpr eNA_LOCKTYPE kLock = static_cast<eNA_LOCKTYPE>(1);

}  // namespace

int Host::SavePosition(const std::string& sItem, int* pnPosition)
{
    return CallSlot<int>(m_piTable, kTableSavePosition, static_cast<INAContext*>(m_context.get()),
                         Wide(sItem).c_str(), pnPosition, kKeepFilter);
}

int Host::ReturnToPosition(int nPosition, bool bKeep)
{
    // The item of the position comes back in the host's buffer of 256.
    wchar_t szItem[256] = L"";
    return CallSlot<int>(m_piTable, kTableReturnToPosition, static_cast<INAContext*>(m_context.get()), nPosition,
                         static_cast<wchar_t*>(szItem), bKeep ? 1 : 0, kKeepFilter);
}

int Host::FreePosition(int nPosition)
{
    return CallSlot<int>(m_piTable, kTableFreePosition, static_cast<INAContext*>(m_context.get()), nPosition);
}

int Host::DeleteRecord(long nRecord)
{
    return CallSlot<int>(m_piTable, road::kTableDelete, static_cast<INAContext*>(m_context.get()), nRecord, kLock);
}

int Host::Transaction(int nAction)
{
    auto* piConnection = static_cast<INAConnectionDescription*>(m_connection.get());
    return CallSlot<int>(m_piDriver, kDriverTransactionBegin + nAction, piConnection,
                         static_cast<const wchar_t*>(nullptr));
}

}  // namespace diff
