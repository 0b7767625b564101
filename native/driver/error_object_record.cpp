// Recording errors in a CNAError: the first error fixes the type and becomes
// the main error, later ones become its sub-errors.
#include "native/driver/error_object.h"

#include "common/system/module_info.h"
#include "common/text/any.h"
#include "native/driver/connection_description.h"

namespace {

// The database (server) named in a database error; an empty text when the
// connection names none.
const wchar_t* pszDataBaseName(CNAConnectionDescription* pclConnection)
{
    const wchar_t* psz = pclConnection != nullptr ? pclConnection->pszGetDataBase() : nullptr;
    // An empty text rather than null, so the user error's insert for the database always receives
    // a string.
    return psz != nullptr ? psz : L"";
}

}  // namespace

void CNAError::AddError(eNA_ERRORTYPE eType, const CXError* pclError, CNAConnectionDescription* pclConnection)
{
    if (pclError == nullptr)
        return;
    if (CNAError* pclRecord = _pclForward())
        return pclRecord->AddError(eType, pclError, pclConnection);
    // Once an error exists, a later one is chained and the type stays that of the first error.
    if (_bHasError()) {
        m_clError.AddSubError(const_cast<CXError*>(pclError));
        return;
    }
    m_eErrorType = eType;
    // The main error is cleared before the copy so that nothing of an earlier error stays mixed
    // in.
    m_clError.RAZ();
    m_clError.Copy(pclError);
    // Connection details go only on a main error; chained sub-errors never get them.
    if (!m_bNoDetail)
        g_AddInfoNative(&m_clError, pclConnection);
}

void CNAError::_SetUserErrorAtSite(CXError& error, int nSource, int nSite, unsigned nUserCode, va_list* pArgs,
                                   int nArgs) const
{
    // The counted list lets the formatter write an insert the caller left out as nothing.
    error.SetUserErrorList(&gstMyModuleInfo32, nUserCode, pArgs, nArgs);
    if (!m_bNoDetail)
        g_AddDebugInfo(&error, nSource, nSite);
}

void CNAError::_AddErrorList(eNA_ERRORTYPE eType, int nSource, int nSite, CNAConnectionDescription* pclConnection,
                             unsigned nUserCode, va_list* pArgs, int nArgs)
{
    if (CNAError* pclRecord = _pclForward())
        return pclRecord->_AddErrorList(eType, nSource, nSite, pclConnection, nUserCode, pArgs, nArgs);
    if (_bHasError()) {
        _CXErrorModule32 sub;
        _SetUserErrorAtSite(sub, nSource, nSite, nUserCode, pArgs, nArgs);
        // Built in a local and chained through AddError; because an error is already recorded
        // there, the connection passed along is not used.
        AddError(eType, &sub, pclConnection);
        return;
    }
    m_eErrorType = eType;
    _SetUserErrorAtSite(m_clError, nSource, nSite, nUserCode, pArgs, nArgs);
    if (!m_bNoDetail)
        g_AddInfoNative(&m_clError, pclConnection);
}

void CNAError::AddError(eNA_ERRORTYPE eType, unsigned nUserCode, int nSource, int nSite,
                        CNAConnectionDescription* pclConnection)
{
    AddError(eType, nSource, nSite, pclConnection, nUserCode);
}

void CNAError::_AddErrorFirstList(eNA_ERRORTYPE eType, int nSource, int nSite,
                                  CNAConnectionDescription* pclConnection, unsigned nUserCode, va_list* pArgs,
                                  int nArgs)
{
    if (CNAError* pclRecord = _pclForward())
        return pclRecord->_AddErrorFirstList(eType, nSource, nSite, pclConnection, nUserCode, pArgs, nArgs);
    if (!_bHasError()) {
        // With no error yet this is a plain first error: the new type, the main error and the
        // connection details.
        _AddErrorList(eType, nSource, nSite, pclConnection, nUserCode, pArgs, nArgs);
    } else {
        m_eErrorType = eType;
        // The copy is taken before the main error is cleared for the new one.
        _CXErrorModule32 former;
        // Example: with main error A holding B and C, the result is the new error as the main
        // error, with a single sub-error that is a copy of A still holding B and C.
        former.Copy(&m_clError);
        m_clError.RAZ();
        _SetUserErrorAtSite(m_clError, nSource, nSite, nUserCode, pArgs, nArgs);
        m_clError.AddSubError(&former);
    }
}

void CNAError::SetOutOfMemory(int nSource, int nSite, CNAConnectionDescription* pclConnection)
{
    SetAnyError(ANY_ERR_MEMOIRE, 0, 0, nSource, nSite, pclConnection, nullptr, nullptr);
}

void CNAError::SetAnyError(int nCode, int nArg1, int nArg2, int nSource, int nSite,
                           CNAConnectionDescription* pclConnection, const wchar_t* pszTable, const wchar_t* pszItem)
{
    if (CNAError* pclRecord = _pclForward())
        return pclRecord->SetAnyError(nCode, nArg1, nArg2, nSource, nSite, pclConnection, pszTable, pszItem);
    _CXErrorModule32 error;
    if (nCode == ANY_ERR_MEMOIRE) {
        // The driver's own error for it, which the host reads by its number
        // (the common library's has none), the system's beside it.
        error.SetUserError(&gstMyModuleInfo32, kOutOfMemoryUserError);
        // Both codes are set on the local, so the host finds the driver's user error 12 alongside
        // the system's error 12.
        error.__SetSystemError(kOutOfMemorySystemError, nullptr);
    } else {
        error.SetAnyError(&gstMyModuleInfo32, nCode, nArg1, nArg2);
    }
    // A code that maps to no error must not leave an empty main error behind:
    // every later error would hide under it as a sub-error, with type 0.
    if (!error.bIsError())
        return;
    // An object with m_bNoDetail set gets neither the names nor the site line.
    if (!m_bNoDetail) {
        g_SetInfoNames(&error, pszTable, pszItem);
        g_AddDebugInfo(&error, nSource, nSite);
    }
    if (_bHasError()) {
        // A later error is chained under the first, and the existing type is kept.
        AddError(NA_ERR_GENERAL, &error, pclConnection);
        return;
    }
    m_eErrorType = NA_ERR_GENERAL;
    m_clError.RAZ();
    // LightCopy from a local that ends with this call; the main error was cleared just before.
    m_clError.LightCopy(&error);
    if (!m_bNoDetail)
        g_AddInfoNative(&m_clError, pclConnection);
}

void CNAError::_SetDataBaseError(eNA_ERRORTYPE eType, CNAConnectionDescription* pclConnection, unsigned nUserCode,
                                 unsigned nNativeCode, const wchar_t* pszNativeMessage, const wchar_t* pszTable,
                                 const wchar_t* pszItem)
{
    if (CNAError* pclRecord = _pclForward())
        return pclRecord->_SetDataBaseError(eType, pclConnection, nUserCode, nNativeCode, pszNativeMessage, pszTable,
                                            pszItem);
    // This decides whether the fields are written straight into the main error or into a local
    // that is chained at the end.
    const bool bMain = !_bHasError();
    _CXErrorModule32 sub;
    CXError& target = bMain ? static_cast<CXError&>(m_clError) : sub;
    if (bMain)
        m_eErrorType = eType;
    // The message's inserts are the database name and the native code.
    target.SetUserError(&gstMyModuleInfo32, nUserCode, pszDataBaseName(pclConnection), nNativeCode);
    // An empty or null message adds neither a user message nor a system message.
    if (pszNativeMessage != nullptr && pszNativeMessage[0] != 0) {
        target.AddUserMessage(pszNativeMessage);
        target.SetSystemErrorMessage(pszNativeMessage);
    }
    // A native code of 0 is not stored; dwGetDataBaseErrorCode answers 0 either way.
    if (nNativeCode != 0) {
        const uint32_t dw = nNativeCode;
        target.AddInfo(CXError::EIT_BASECODE, &dw);
    }
    g_SetInfoNames(&target, pszTable, pszItem);
    if (bMain) {
        if (!m_bNoDetail)
            g_AddInfoNative(&m_clError, pclConnection);
    } else {
        m_clError.AddSubError(&sub);
    }
}

void CNAError::AddSubError(const CXError* pclError)
{
    // An error at level 1 is dropped. The type is never touched, so on an object with no error yet
    // this chains a sub-error while the type stays at -1.
    if (pclError != nullptr && pclError->eGetErrorLevel() != CXError::EL_NOERROR)
        _rOwn().m_clError.AddSubError(const_cast<CXError*>(pclError));
}

void CNAError::g_SetSiteErrorList(CXError* pclError, const stNAErrorSite& site, const wchar_t* pszTable,
                                  const wchar_t* pszItem, va_list* pArgs, int nArgs)
{
    if (pclError == nullptr)
        return;
    // The user error comes first, then the names, the site's code as information 16 and the site
    // line; being static, this ignores any m_bNoDetail.
    pclError->SetUserErrorList(&gstMyModuleInfo32, site.nUserCode, pArgs, nArgs);
    g_SetInfoNames(pclError, pszTable, pszItem);
    const uint32_t dwCode = site.nUserCode;
    pclError->AddInfo(CXError::EIT_NATIVECODE, &dwCode);
    g_AddDebugInfo(pclError, site.nSource, site.nSite);
}

void CNAError::_g_RaiseSiteErrorList(CNAError* pclTarget, const stNAErrorSite& site,
                                     CNAConnectionDescription* pclConnection, const wchar_t* pszTable,
                                     const wchar_t* pszItem, va_list* pArgs, int nArgs)
{
    // Without a target nothing is built, and the error is dropped.
    if (pclTarget == nullptr)
        return;
    _CXErrorModule32 error;
    g_SetSiteErrorList(&error, site, pszTable, pszItem, pArgs, nArgs);
    // The site's type is used only when this is the target's first error.
    pclTarget->AddError(site.eType, &error, pclConnection);
}
