// A host context's registry of data accesses.
#include "native/driver/context.h"

#include "common/system/x_error.h"
#include "common/text/str_compare.h"
#include "common/text/str_locale.h"
#include "native/access/data_access.h"
#include "native/access/table.h"
#include "native/driver/connection_description.h"
#include "native/driver/driver.h"
#include "native/driver/driver_entry_guard.h"
#include "native/driver/error_object.h"
#include "native/driver/host_context.h"
#include "native/driver/registry_keys.h"

CNAContext::CNAContext() : m_eDefaultMode(static_cast<_eNA_HMODE>(1))
{
    // The error object comes from the process's driver and is null when there is no driver or it
    // makes none; the context holds one reference on it, and every later use checks for null.
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    m_pclError = pclDriver != nullptr ? pclDriver->pclAllocError() : nullptr;
    if (m_pclError != nullptr)
        m_pclError->AddRef();
}

CNAContext::~CNAContext()
{
    // The member is cleared before the release, so nothing reached while the error object goes can
    // find it through the context.
    if (m_pclError != nullptr) {
        CNAError* pclError = m_pclError;
        m_pclError = nullptr;
        pclError->nRelease();
    }
    unsigned int dwCursor = 0;
    CNADataAccess* pclDataAccess = nullptr;
    // Each data access the walk yields is let go as CloseAllDataAccess does, but without being
    // closed; DeleteAll then empties the table.
    while (m_tabDataAccess.bParseTable(&dwCursor, 1, &pclDataAccess, nullptr))
        _LetGo(pclDataAccess);
    m_tabDataAccess.DeleteAll(7);
}

// The steps run in this order: the cache entry goes first, then the context link, and the
// registry's reference is dropped last, so the data access stays alive through the earlier calls.
void CNAContext::_LetGo(CNADataAccess* pclDataAccess)
{
    // The data access may live on in its table: it must neither be served
    // from the cache to a host that reuses this context's ids nor reach
    // this context once it is gone.
    CNATable::g_ForgetLastDataAccess(pclDataAccess);
    // A data access that another context has taken up since then keeps that context.
    if (pclDataAccess->pclGetContextNoRef() == this)
        pclDataAccess->SetContext(nullptr);
    m_tabDataAccess._Release(pclDataAccess);
}

CNADataAccess* CNAContext::_pclAllocDataAccess(INADataSourceDescription* piSource,
                                               CNAConnectionDescription* pclConnection, CNAError* pclError)
{
    CNADriver* pclDriver = CNADriver::s_pclDriver;
    // With no driver, no data access can be made, and the caller reports no memory.
    return pclDriver != nullptr ? pclDriver->pclAllocDataAccess(piSource, pclConnection, pclError) : nullptr;
}

CNADataAccess* CNAContext::pclGetDataAccess(INAContext* piContext, CNAConnectionDescription* pclConnection,
                                            INADataSourceDescription* piSource, int* pbNew)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    if (pbNew != nullptr)
        *pbNew = 0;
    CNADataAccess* pclDataAccess = pclFindDataAccess(piContext);
    // A null host context yields null without making anything, and *pbNew stays 0.
    if (pclDataAccess != nullptr || piContext == nullptr)
        return pclDataAccess;
    return _pclMakeDataAccess(piContext, pclConnection, piSource, pbNew);
}

CNADataAccess* CNAContext::pclFindDataAccess(INAContext* piContext)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    CNADataAccess* pclDataAccess = nullptr;
    // The lookup key is the host context's data id; a null host context or a missing key both give
    // null.
    if (piContext == nullptr || !m_tabDataAccess.bGetElementRef(piContext->dwGetDataID(), &pclDataAccess))
        return nullptr;
    return pclDataAccess;
}

CNADataAccess* CNAContext::pclFindDataAccess(INAContext* piContext, const CNATable* pclTable,
                                             const wchar_t* pszTableKey)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    if (piContext == nullptr)
        return nullptr;
    const unsigned long dwKey = piContext->dwGetDataID();
    CNADataAccess* pclDataAccess = nullptr;
    // The first search wants the data access bound to this very table. Only when that fails and a
    // table key is given does the second search run: it looks for one with no table left whose
    // registry key compares equal.
    if (!m_tabDataAccess.bFindElement(
            dwKey, [pclTable](CNADataAccess* p) { return p->pclGetTableNoRef() == pclTable; }, &pclDataAccess) &&
        (pszTableKey == nullptr ||
         !m_tabDataAccess.bFindElement(
             dwKey,
             [pszTableKey](CNADataAccess* p) {
                 return p->pclGetTableNoRef() == nullptr &&
                        CNARegistryKeys::nCompare(pszTableKey, p->pszGetTableKey()) == 0;
             },
             &pclDataAccess)))
        return nullptr;
    // The caller's reference is taken here for whichever search matched.
    REF_AddRef(pclDataAccess);
    return pclDataAccess;
}

CNADataAccess* CNAContext::pclGetDataAccess(INAContext* piContext, CNAConnectionDescription* pclConnection,
                                            INADataSourceDescription* piSource, const CNATable* pclTable,
                                            const wchar_t* pszTableKey, int* pbNew)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    if (pbNew != nullptr)
        *pbNew = 0;
    CNADataAccess* pclDataAccess = pclFindDataAccess(piContext, pclTable, pszTableKey);
    if (pclDataAccess != nullptr || piContext == nullptr)
        return pclDataAccess;
    return _pclMakeDataAccess(piContext, pclConnection, piSource, pbNew);
}

CNADataAccess* CNAContext::_pclMakeDataAccess(INAContext* piContext, CNAConnectionDescription* pclConnection,
                                              INADataSourceDescription* piSource, int* pbNew)
{
    // A new data access reports through this context's error object, which may be null.
    CNADataAccess* pclDataAccess = _pclAllocDataAccess(piSource, pclConnection, m_pclError);
    if (pclDataAccess != nullptr) {
        // The caller's reference is taken before registration, so a failed registration can drop
        // it and destroy the new object.
        REF_AddRef(pclDataAccess);
        if (_AddDataAccess(piContext, pclDataAccess)) {
            if (pbNew != nullptr)
                *pbNew = 1;
            return pclDataAccess;
        }
        // This falls through to the same no-memory error as a failed allocation.
        pclDataAccess->nRelease();
    }
    if (m_pclError != nullptr)
        m_pclError->SetOutOfMemory(NA_SRC_DRIVER, 0);
    return nullptr;
}

int CNAContext::_AddDataAccess(INAContext* piContext, CNADataAccess* pclDataAccess)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    // A failed add leaves nothing registered and takes no reference, which _pclMakeDataAccess
    // relies on.
    if (!m_tabDataAccess.bAddElement(piContext->dwGetDataID(), pclDataAccess))
        return 0;
    // The registry's own reference is taken only after the add succeeded, beside the caller's.
    m_tabDataAccess._AddRef(pclDataAccess);
    pclDataAccess->SetContext(this);
    return 1;
}

void CNAContext::RemoveDataAccess(INAContext* piContext, CNADataAccess* pclGiven)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    if (piContext == nullptr)
        return;
    const unsigned long dwKey = piContext->dwGetDataID();
    // The key may hold other tables' data accesses beside the given one.
    if (pclGiven != nullptr && m_tabDataAccess.bDeleteElementValue(dwKey, pclGiven)) {
        _LetGo(pclGiven);
        return;
    }
    CNADataAccess* pclDataAccess = nullptr;
    // The fallback also runs when the given one is not under the key; then whatever is registered
    // first under the key is removed instead.
    if (m_tabDataAccess.bDeleteElement(dwKey, &pclDataAccess))
        _LetGo(pclDataAccess);
}

void CNAContext::CloseAllDataAccess()
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    unsigned int dwCursor = 0;
    CNADataAccess* pclDataAccess = nullptr;
    while (m_tabDataAccess.bParseTable(&dwCursor, 1, &pclDataAccess, nullptr)) {
        // Only an open data access is closed; each one, open or not, then leaves the registry.
        if (pclDataAccess->bIsOpened())
            pclDataAccess->bHFerme();
        _LetGo(pclDataAccess);
    }
}

int CNAContext::bHMode(const wchar_t* pszLogicalName, _eNA_HMODE eMode)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    int bResult = 1;
    unsigned int dwCursor = 0;
    CNADataAccess* pclDataAccess = nullptr;
    while (m_tabDataAccess.bParseTable(&dwCursor, 0, &pclDataAccess, nullptr)) {
        // Held for the call: a data access that leaves the registry
        // meanwhile lives until it is dropped here.
        REF_AddRef(pclDataAccess);
        // A failed data access sets the result to 0 but does not stop the walk; the others are
        // still asked.
        if (STR_nCompareW(pclDataAccess->pszGetLogicalName(), pszLogicalName,
                          LOCALE_FLAG_IGNORE_CASE | LOCALE_FLAG_IGNORE_ACCENTS) == 0 &&
            !pclDataAccess->bHMode(eMode))
            bResult = 0;
        pclDataAccess->nRelease();
    }
    // The default mode changes even when no name matched or some data access refused the mode.
    m_eDefaultMode = eMode;
    return bResult;
}

CNADataAccess* CNAContext::_pclFindDataAccessBy(CNAConnectionDescription* pclConnection, const wchar_t* pszName,
                                                const wchar_t* (CNADataAccess::*pfnName)() const, bool bServerName)
{
    CNAEntryGuard guard(CNAEntryGuard::NoReset);
    unsigned int dwCursor = 0;
    CNADataAccess* pclDataAccess = nullptr;
    while (m_tabDataAccess.bParseTable(&dwCursor, 0, &pclDataAccess, nullptr)) {
        // A data access on another connection is skipped before any reference is taken on it.
        if (pclDataAccess->pclGetConnectionNoRef() != pclConnection)
            continue;
        REF_AddRef(pclDataAccess);
        const wchar_t* pszOwn = (pclDataAccess->*pfnName)();
        bool bSame = false;
        // Alias names are compared without regard to case and accents. Table names follow the
        // connection's own rule, so a null connection never matches a table name.
        if (!bServerName)
            bSame = STR_nCompareW(pszOwn, pszName, LOCALE_FLAG_IGNORE_CASE | LOCALE_FLAG_IGNORE_ACCENTS) == 0;
        else if (pclConnection != nullptr)
            bSame = pclConnection->bSameTableName(pszOwn, pszName);
        if (bSame) {
            // The walk is left early, so the parse is stopped explicitly; the reference taken
            // above goes to the caller.
            m_tabDataAccess.StopParsing();
            return pclDataAccess;
        }
        // A data access that did not match gives back the reference taken for the comparison.
        pclDataAccess->nRelease();
    }
    return nullptr;
}

CNADataAccess* CNAContext::pclFindDataAccessByDBTableName(CNAConnectionDescription* pclConnection,
                                                          const wchar_t* pszDBTable)
{
    // Database table names are matched by the connection's rule for table names.
    return _pclFindDataAccessBy(pclConnection, pszDBTable, &CNADataAccess::pszGetDBTableName, true);
}

CNADataAccess* CNAContext::pclFindDataAccessByAliasName(CNAConnectionDescription* pclConnection,
                                                        const wchar_t* pszAlias)
{
    // Alias names are matched without regard to case and accents.
    return _pclFindDataAccessBy(pclConnection, pszAlias, &CNADataAccess::pszGetAliasName, false);
}
