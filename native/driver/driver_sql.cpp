// The SQL-functions object: construction, counts, the look-ups of its
// handles, and the execution of a text for the driver's own queries.
#include "native/driver/driver_sql.h"

#include <optional>

#include "common/system/x_error.h"
#include "native/access/statement_sql.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/driver_entry_guard.h"
#include "native/driver/error_object.h"
#include "native/model/interf.h"

uint32_t CNADriverSQL::m_gnCnxNameGenerator = 0;

CNADriverSQL::CNADriverSQL(CNADriver* pclDriver, CNAError* pclError) : m_pclDriver(pclDriver), m_pclError(pclError)
{
    if (m_pclError != nullptr)
        m_pclError->AddRef();
}

CNADriverSQL::~CNADriverSQL()
{
    if (m_pclError != nullptr)
        m_pclError->nRelease();
    // The table's destruction then drops its reference on every open
    // statement.
}

unsigned CNADriverSQL::nRelease()
{
    return NA_nReleaseCount(this, m_dwRefCount, m_dwExternalRefCount);
}

// The host changes its count from any thread; the driver changes the other
// under the lock, and the release that finds both at 0 deletes the object.
// Without the module (ended) there is no lock and no driver left.
void CNADriverSQL::ExternalAddRef()
{
    std::optional<CNAEntryGuard> guard;
    if (CNADriver::g_bModuleStarted())
        guard.emplace(CNAEntryGuard::NoReset);
    ++m_dwExternalRefCount;
}

unsigned CNADriverSQL::nExternalRelease()
{
    std::optional<CNAEntryGuard> guard;
    if (CNADriver::g_bModuleStarted())
        guard.emplace(CNAEntryGuard::NoReset);
    return NA_nReleaseCount(this, m_dwExternalRefCount, m_dwRefCount);
}

INAError* CNADriverSQL::piGetLastError()
{
    return m_pclError;
}

int CNADriverSQL::bSetVMAndLibShop(ILibShop* piLibShop, IVMData* piVMData)
{
    return m_pclDriver != nullptr ? m_pclDriver->bSetVMAndLibShop(piLibShop, piVMData) : 0;
}

CNAConnectionDescription* CNADriverSQL::_pclGetConnection(int nConnection)
{
    return m_pclDriver != nullptr ? m_pclDriver->pclGetConnectionByID(nConnection) : nullptr;
}

void CNADriverSQL::_ReleaseConnection(CNAConnectionDescription* pclConnection)
{
    CNADriver::g_nReleaseConnection(pclConnection);
}

CNAStatementSQL* CNADriverSQL::_pclGetStatement(int nStatement)
{
    CNAStatementSQL* pclStatement = nullptr;
    if (nStatement == 0 || !m_tabStatement.bGetElementRef(nStatement, &pclStatement))
        return nullptr;
    return pclStatement;
}

CNAStatementSQL* CNADriverSQL::_pclAllocHandleStatement(CNAConnectionDescription* pclConnection,
                                                        CNAError* pclError)
{
    // A result's handle is its statement's number, an int the host keeps:
    // past the last the numbers start again from 1, and one still open is
    // skipped, so that no handle names two statements.
    for (;;) {
        if (CNAStatementSQL::m_gnStmtGenerator >= static_cast<uint32_t>(INT32_MAX))
            CNAStatementSQL::m_gnStmtGenerator = 0;
        CNAStatementSQL* pclStatement = pclAllocStatementSQL(pclConnection, pclError);
        CNAStatementSQL* pclOpen = nullptr;
        if (pclStatement == nullptr ||
            !m_tabStatement.bGetElement(static_cast<int>(pclStatement->nGetStatementID()), &pclOpen))
            return pclStatement;
        REF_AddRef(pclStatement);
        pclStatement->nRelease();
    }
}

int CNADriverSQL::bExecute(CNAError* pclError, CNAStatementSQL** ppclResult, CNAConnectionDescription* pclConnection,
                           const wchar_t* pszSQL, CTabValParser* pstValues, unsigned nFlags)
{
    if (ppclResult != nullptr)
        *ppclResult = nullptr;
    CNAStatementSQL* pclStatement = _pclAllocHandleStatement(pclConnection, pclError);
    if (pclStatement == nullptr) {
        if (pclError != nullptr)
            pclError->SetOutOfMemory(NA_SRC_DRIVERSQL, 0);
        return 0;
    }
    REF_AddRef(pclStatement);
    int bExecuted = 0;
    {
        const CNAHostTextScope hostText(pclConnection);
        bExecuted = pclStatement->bExecuteDirect(pszSQL, pstValues, nFlags);
    }
    int nColumns = 0;
    if (bExecuted && ppclResult != nullptr && pclStatement->bGetColumnNbr(&nColumns, 0) && nColumns > 0) {
        *ppclResult = pclStatement;
        return bExecuted;
    }
    pclStatement->nRelease();
    return bExecuted;
}
